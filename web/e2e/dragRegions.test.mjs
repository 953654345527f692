// Drag regions in a real browser: the page shell's one listener moves the window for a primary
// press inside a marked element, never for a control inside it or another mouse button, and the
// answer window's header moves its window once per press.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openWindow, serveDist } from './harness.mjs';

let server;
let chrome;

before(async () => {
  server = await serveDist();
  chrome = await launchBrowser();
});

after(async () => {
  await chrome?.close();
  await server?.close();
});

const starts = (page) => page.evaluate(() => window.__standIn.callsOf('plugin:window|start_dragging').length);

async function pressOn(page, selector, button = 'left') {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
  // Let the bridge's queued call reach the stand-in.
  await page.evaluate(() => new Promise((ok) => setTimeout(ok, 0)));
}

describe('drag regions', () => {
  it('a primary press in a marked element moves the window; a button inside and the middle button do not', async () => {
    const { page, context, problems } = await openWindow(chrome.browser, server.origin, { label: 'settings' });
    await page.waitForSelector('[data-page="settings"]', { state: 'attached' });
    await page.evaluate(() => {
      document.body.insertAdjacentHTML(
        'beforeend',
        `<div id="drag-test" data-drag-region style="position:fixed;top:0;left:0;width:300px;height:60px;z-index:99999;background:#000">
           <span id="drag-title" style="display:inline-block;width:100px">Title</span>
           <button id="drag-button" type="button" style="width:80px;height:40px">Close</button>
         </div>`,
      );
    });
    await pressOn(page, '#drag-title');
    assert.equal(await starts(page), 1);
    await pressOn(page, '#drag-button');
    assert.equal(await starts(page), 1, 'a button inside the region keeps its press');
    await pressOn(page, '#drag-title', 'middle');
    assert.equal(await starts(page), 1, 'the middle button moves nothing');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('the answer window header moves the window once per press', async () => {
    const { page, context, problems } = await openWindow(chrome.browser, server.origin, { label: 'answer' });
    await page.waitForSelector('[data-page="answer"] [data-drag-region]', { state: 'attached' });
    await pressOn(page, '[data-page="answer"] span[data-drag-region]');
    assert.equal(await starts(page), 1);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

// The overlay page in a real browser: the built pages in a 440 x 560 window as "main" with the
// stand-in shell and Chromium's fake microphone. Checks where the box sits, its looks in both
// languages, the placement frame, and a tap into hands-free with the live level drawing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openWindow, serveDist } from './harness.mjs';

let server;
let chrome;

before(async () => {
  server = await serveDist();
  chrome = await launchBrowser({
    extraArgs: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
  });
});

after(async () => {
  await chrome?.close();
  await server?.close();
});

async function openOverlay(settings = {}, commands = {}) {
  const values = Object.fromEntries(Object.entries(settings).map(([k, v]) => [k, { value: v }]));
  const opened = await openWindow(chrome.browser, server.origin, {
    label: 'main',
    disk: { 'settings.json': { 'has-completed-onboarding': { value: true }, ...values } },
    commands,
  });
  await opened.page.setViewportSize({ width: 440, height: 560 });
  await opened.page.waitForSelector('[data-overlay="box"]');
  return opened;
}

const rect = (page, selector) =>
  page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });

const callsOf = (page, name) => page.evaluate((n) => window.__standIn.callsOf(n).map((c) => c.args), name);
const deliver = (page, name, payload = null) => page.evaluate(([n, p]) => window.__standInWindow.deliver(n, p), [name, payload]);

describe('overlay page', () => {
  it('rests hidden-ready: the box at the bottom centre, 24 px up, canvas 80 x 40, no errors', async () => {
    const { page, context, problems } = await openOverlay();
    const box = await rect(page, '[data-overlay="box"]');
    const canvas = await rect(page, '[data-overlay="box"] canvas');
    assert.equal(box.bottom, 560 - 24);
    assert.ok(Math.abs((box.left + box.right) / 2 - 220) <= 0.5, `box centred: ${JSON.stringify(box)}`);
    assert.ok(box.width <= 256);
    assert.deepEqual([canvas.width, canvas.height], [80, 40]);
    assert.equal(await page.textContent('[data-overlay="status"]'), 'Ready...');
    const look = await page.$eval('[data-overlay="box"]', (el) => getComputedStyle(el).backgroundColor);
    assert.equal(look, 'rgba(0, 0, 0, 0.8)');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('sits at the stored side and follows the settings window', async () => {
    const { page, context, problems } = await openOverlay({ 'overlay-position': { mode: 'left' }, 'app-language': 'de' });
    let box = await rect(page, '[data-overlay="box"]');
    assert.equal(box.left, 16);
    assert.ok(Math.abs((box.top + box.bottom) / 2 - 280) <= 0.5);
    assert.equal(await page.textContent('[data-overlay="status"]'), 'Bereit …');
    await deliver(page, 'overlay-position-changed', { value: { mode: 'top' } });
    await deliver(page, 'overlay-opacity-changed', { value: 0.35 });
    await page.waitForFunction(() => document.querySelector('[data-page="overlay"]').dataset.side === 'top');
    box = await rect(page, '[data-overlay="box"]');
    assert.equal(box.top, 24);
    // The background changes over 300 ms.
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector('[data-overlay="box"]')).backgroundColor === 'rgba(0, 0, 0, 0.35)',
    );
    assert.deepEqual(problems, []);
    await context.close();
  });

  for (const [language, line, done] of [
    ['en', 'Drag the overlay where you want it.', 'Done'],
    ['de', 'Ziehe das Overlay an die gewünschte Stelle.', 'Fertig'],
  ]) {
    it(`placement frame (${language}): fills the window, drags from the frame, "${done}" stores the free position`, async () => {
      const { page, context, problems } = await openOverlay({ 'app-language': language }, { end_overlay_placement: [311, 422] });
      await deliver(page, 'overlay-placement', {});
      await page.waitForSelector('[data-overlay="placement-frame"]');
      const frame = await rect(page, '[data-overlay="placement-frame"]');
      assert.deepEqual([frame.left, frame.top, frame.width, frame.height], [0, 0, 440, 560]);
      const border = await page.$eval('[data-overlay="placement-frame"]', (el) => getComputedStyle(el).borderTopStyle);
      assert.equal(border, 'dashed');
      assert.equal(await page.getByText(line).count(), 1);
      const button = await rect(page, 'button');
      assert.ok(560 - button.bottom > 24, 'the box sits 24 px above the bottom edge');

      await page.mouse.move(30, 30);
      await page.mouse.down();
      await page.mouse.up();
      assert.equal((await callsOf(page, 'plugin:window|start_dragging')).length, 1);

      await page.getByRole('button', { name: done }).click();
      await page.waitForSelector('[data-overlay="box"]');
      await page.waitForFunction(() => window.__standIn.emitted.some((e) => e.name === 'overlay-position-changed'));
      const stored = await page.evaluate(() => window.__standIn.store('settings.json').get('overlay-position'));
      assert.deepEqual(stored, { value: { mode: 'free', x: 311, y: 422 } });
      assert.equal((await callsOf(page, 'plugin:window|start_dragging')).length, 1, 'the button is no drag region');
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  it('a tap turns into hands-free: rose glow, timer, key hints, a live level; the next press stops it', async () => {
    const { page, context, problems } = await openOverlay({ 'visualizer-style': 'bars' }, { foreground_app: { exe: 'slack.exe', title: 'Slack', hwnd: 7 } });
    await deliver(page, 'hotkey-pressed');
    await deliver(page, 'hotkey-released');
    await page.waitForSelector('[data-overlay="timer"]');
    assert.equal(await page.textContent('[data-overlay="status"]'), 'Hands-free');
    assert.equal(await page.textContent('[data-overlay="hints"]'), 'F8 to stop · Esc to discard');
    assert.match(await page.textContent('[data-overlay="timer"]'), /^00:0\d$/);
    const glow = await page.$eval('[data-overlay="box"]', (el) => el.style.boxShadow);
    assert.match(glow, /244, ?63, ?94/);
    assert.deepEqual(await callsOf(page, 'position_overlay'), [{ mode: 'bottom', x: null, y: null }]);
    assert.ok((await callsOf(page, 'plugin:window|show')).length >= 1);
    assert.deepEqual(await callsOf(page, 'update_feature_shortcut'), [{ id: 'cancel', newShortcut: 'Escape' }]);
    await page.waitForSelector('[data-overlay="target"]');
    assert.match(await page.textContent('[data-overlay="target"]'), /^→ .+ · Style: /);

    // The fake microphone's tone raises the bars above their 2 px minimum.
    await page.waitForFunction(
      () => {
        const canvas = document.querySelector('[data-overlay="box"] canvas');
        const data = canvas.getContext('2d').getImageData(0, 0, 80, 12).data;
        for (let i = 3; i < data.length; i += 4) if (data[i] > 0) return true;
        return false;
      },
      null,
      { timeout: 5000 },
    );

    // A second of audio, so that the last segment is long enough to be transcribed at all.
    await page.waitForFunction(() => document.querySelector('[data-overlay="timer"]').textContent === '00:01');
    await deliver(page, 'hotkey-pressed');
    await deliver(page, 'hotkey-released');
    // No provider key: the dictation ends with the key notice, and the canvas rests on its idle line.
    await page.waitForFunction(() => document.querySelector('[data-overlay="status"]')?.textContent === 'No API Key found! Open Settings.');
    assert.equal(await page.locator('[data-overlay="timer"]').count(), 0);
    const idle = await page.evaluate(() => {
      const data = document.querySelector('[data-overlay="box"] canvas').getContext('2d').getImageData(0, 0, 80, 12).data;
      return data.some((v, i) => i % 4 === 3 && v > 0);
    });
    assert.equal(idle, false);
    assert.deepEqual((await callsOf(page, 'update_feature_shortcut')).at(-1), { id: 'cancel', newShortcut: 'none' });
    assert.deepEqual(problems, []);
    await context.close();
  });
});

// The built pages in a real browser with the stand-in shell: routing by label, the last-resort
// error panels, and the interface language switching both ways.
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

async function open(options) {
  return openWindow(chrome.browser, server.origin, options);
}

const panels = (page) =>
  page.evaluate(() =>
    [...document.body.children].filter((el) => el.id !== 'root').map((el) => ({ text: el.textContent, z: getComputedStyle(el).zIndex })),
  );

describe('window router', () => {
  for (const [label, pageName] of [
    ['main', 'overlay'],
    ['settings', 'settings'],
    ['answer', 'answer'],
    ['overlay', 'overlay'],
  ]) {
    it(`label "${label}" renders the ${pageName} page without errors`, async () => {
      const { page, context, problems } = await open({ label });
      await page.waitForSelector(`[data-page="${pageName}"]`, { state: 'attached' });
      assert.deepEqual(await panels(page), []);
      assert.equal(await page.locator('text=Loading Window...').count(), 0);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  it('paints nothing of its own: html, body and #root stay transparent', async () => {
    const { page, context } = await open({ label: 'main' });
    await page.waitForSelector('[data-page="overlay"]', { state: 'attached' });
    const backgrounds = await page.evaluate(() =>
      [document.documentElement, document.body, document.getElementById('root')].map((el) => getComputedStyle(el).backgroundColor),
    );
    assert.deepEqual(backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
    await context.close();
  });

  it('serves the page shell with its head in order and only the mount point in the body', async () => {
    const { page, context } = await open({ label: 'settings' });
    await page.waitForSelector('[data-page="settings"]', { state: 'attached' });
    const head = await page.evaluate(() =>
      [...document.head.children].map((el) => {
        if (el.tagName === 'META') return el.getAttribute('charset') ? 'charset' : el.getAttribute('name');
        if (el.tagName === 'LINK') return el.rel;
        if (el.tagName === 'SCRIPT') return el.type === 'module' ? 'module script' : 'inline script';
        return el.tagName.toLowerCase();
      }),
    );
    assert.deepEqual(head, ['charset', 'icon', 'viewport', 'title', 'style', 'inline script', 'module script', 'stylesheet']);
    assert.equal(await page.title(), 'Sottovox');
    const icon = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=icon]').href)).headers.get('content-type'));
    assert.match(icon, /^image\/svg\+xml/);
    await context.close();
  });

  it('outside the shell shows "Init Error: " and reports the failed settings read', async () => {
    const { page, context } = await open({ label: undefined });
    await page.waitForSelector('text=/^Init Error: /');
    await page.waitForFunction(() => document.body.textContent.includes('PROMISE REJECTION: The Sottovox bridge is not available'));
    await context.close();
  });
});

describe('last-resort error panels', () => {
  it('an uncaught error paints "FATAL ERROR: " with file and line, as plain text, one panel per error', async () => {
    const { page, context } = await open({ label: 'settings' });
    await page.waitForSelector('[data-page="settings"]', { state: 'attached' });
    await page.addScriptTag({ content: "throw new Error('first <b>bold</b>');" }).catch(() => undefined);
    await page.evaluate(() => setTimeout(() => { throw new Error('second'); }, 0));
    await page.waitForFunction(() => document.body.children.length >= 3);
    const shown = await panels(page);
    assert.equal(shown.length, 2);
    assert.match(shown[0].text, /^FATAL ERROR: (Uncaught )?Error: first <b>bold<\/b>\n.*:\d+$/s);
    assert.match(shown[1].text, /^FATAL ERROR: (Uncaught )?Error: second\n/);
    assert.equal(shown[0].z, '9999');
    assert.equal(await page.locator('b').count(), 0);
    // The later panel lies on top of the earlier one.
    const topmost = await page.evaluate(() => document.elementFromPoint(10, 10).textContent);
    assert.match(topmost, /second/);
    await context.close();
  });

  it('a rejected promise paints "PROMISE REJECTION: " with the reason, or "Unknown"', async () => {
    const { page, context } = await open({ label: 'answer' });
    await page.waitForSelector('[data-page="answer"]', { state: 'attached' });
    await page.evaluate(() => {
      Promise.reject(new TypeError('no way'));
      Promise.reject();
      Promise.reject('plain text');
    });
    await page.waitForFunction(() => document.body.children.length >= 4);
    const texts = (await panels(page)).map((p) => p.text);
    assert.deepEqual(texts, ['PROMISE REJECTION: TypeError: no way', 'PROMISE REJECTION: Unknown', 'PROMISE REJECTION: plain text']);
    await context.close();
  });
});

describe('interface language', () => {
  it('switches texts to German and back, in every place the page shows them', async () => {
    // A user past the onboarding, which would otherwise lie over the window's controls, who has
    // seen the notes of the running version (the stand-in's 1.0.0), so nothing else is stored.
    const done = { 'has-completed-onboarding': { value: true }, 'last-seen-version': { value: '1.0.0' } };
    const { page, context, problems } = await open({ label: 'settings', disk: { 'settings.json': done } });
    await page.waitForSelector('[data-page="settings"]', { state: 'attached' });
    // An older English-only text, a translatable attribute, and a user word marked translate="no".
    await page.evaluate(() => {
      const p = document.createElement('p');
      p.id = 'old';
      p.innerHTML = ' Loading... <input id="field" placeholder="Describe your bug or suggestion..."><span id="user" translate="no">Cancel</span>';
      document.body.appendChild(p);
    });
    await page.evaluate(() => window.__standIn.deliver('app-language-changed', 'de'));
    await page.waitForFunction(() => document.documentElement.lang === 'de');
    await page.waitForSelector('h1:text-is("Einstellungen")');
    assert.equal(await page.locator('#old').evaluate((el) => el.firstChild.textContent), ' Lädt … ');
    assert.equal(await page.locator('#field').getAttribute('placeholder'), 'Beschreibe den Fehler oder Vorschlag …');
    assert.equal(await page.locator('#user').textContent(), 'Cancel');

    // Back to English through the page's own switch: stored, saved and broadcast.
    await page.getByRole('radio', { name: 'EN', exact: true }).click();
    await page.waitForFunction(() => document.documentElement.lang === 'en');
    await page.waitForSelector('h1:text-is("Settings")');
    assert.equal(await page.locator('#old').evaluate((el) => el.firstChild.textContent), ' Loading... ');
    assert.equal(await page.locator('#field').getAttribute('placeholder'), 'Describe your bug or suggestion...');
    const record = await page.evaluate(() => ({
      saved: window.__standIn.disk.get('settings.json'),
      emitted: window.__standIn.emitted,
    }));
    assert.deepEqual(record.saved, { ...done, 'app-language': { value: 'en' } });
    assert.deepEqual(record.emitted, [{ from: 'settings', name: 'app-language-changed', payload: 'en' }]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('starts from the stored language, and from the engine language when none is stored', async () => {
    const stored = await open({ label: 'answer', locale: 'en-US', disk: { 'settings.json': { 'app-language': { value: 'de' } } } });
    await stored.page.waitForFunction(() => document.documentElement.lang === 'de');
    await stored.context.close();
    const fromEngine = await open({ label: 'main', locale: 'de-DE' });
    await fromEngine.page.waitForSelector('[data-page="overlay"]', { state: 'attached' });
    assert.equal(await fromEngine.page.evaluate(() => document.documentElement.lang), 'de');
    await fromEngine.context.close();
  });
});

// The settings window's frame in a real browser with the stand-in shell: navigation in both
// languages, the language switch, and the split of the pages' code by window.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { distRoot, launchBrowser, openWindow, serveDist } from './harness.mjs';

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

const onboarded = { 'has-completed-onboarding': { value: true } };

async function openSettings(stored = {}, locale = 'en-US') {
  const opened = await openWindow(chrome.browser, server.origin, { label: 'settings', locale, disk: { 'settings.json': { ...onboarded, ...stored } } });
  await opened.page.waitForSelector('[data-page="settings"] aside');
  return opened;
}

const state = (page) =>
  page.evaluate(() => ({
    shown: [...document.querySelectorAll('[data-section-page]')].map((e) => e.getAttribute('data-section-page')),
    current: [...document.querySelectorAll('[aria-current="page"]')].map((e) => e.textContent),
  }));

describe('settings frame', () => {
  for (const [language, stored, sidebar, sub] of [
    [
      'English',
      {},
      ['Recording', 'AI provider', 'Text & style', 'History & privacy', 'Keyboard & voice shortcuts'],
      ['Text & style', 'Dictionary', 'Snippets', 'Insertion & clipboard'],
    ],
    [
      'German',
      { 'app-language': { value: 'de' } },
      ['Aufnahme', 'KI-Anbieter', 'Text & Stil', 'Verlauf & Datenschutz', 'Tastatur- & Sprach-Schnellschalter'],
      ['Text & Stil', 'Wörterbuch', 'Snippets', 'Einfügen & Zwischenablage'],
    ],
  ]) {
    it(`reaches every section in ${language}`, async () => {
      const { page, context, problems } = await openSettings(stored);
      const nav = page.getByRole('navigation', { name: language === 'German' ? 'Einstellungen' : 'Settings' });
      await nav.getByRole('button', { name: sidebar[0], exact: true }).waitFor();
      assert.deepEqual(await nav.getByRole('button').allTextContents(), sidebar);
      const ids = ['recording', 'provider', 'filters', 'history', 'toggles'];
      for (const [i, name] of sidebar.entries()) {
        await nav.getByRole('button', { name, exact: true }).click();
        assert.deepEqual(await state(page), { shown: [ids[i]], current: [name, ...(ids[i] === 'filters' ? [name] : [])] });
      }
      await nav.getByRole('button', { name: sidebar[2], exact: true }).click();
      const subnav = page.getByRole('navigation', { name: sub[0] });
      assert.deepEqual(await subnav.getByRole('button').allTextContents(), sub);
      for (const [i, id] of ['filters', 'dictionary', 'snippets', 'insertion'].entries()) {
        await subnav.getByRole('button', { name: sub[i], exact: true }).click();
        assert.deepEqual((await state(page)).shown, [id]);
      }
      await page.getByRole('button', { name: language === 'German' ? 'Über & Feedback' : 'About & feedback' }).click();
      assert.deepEqual((await state(page)).shown, ['support']);
      await page.keyboard.press('F1');
      assert.deepEqual((await state(page)).shown, ['help']);
      await page.screenshot({ path: join(distRoot, '..', 'test-results', `settings-frame-${language}.png`) }).catch(() => undefined);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  it('stores and broadcasts the language again when its button is pressed while it is active', async () => {
    const { page, context, problems } = await openSettings({ 'app-language': { value: 'de' } });
    await page.waitForSelector('h1:text-is("Einstellungen")');
    for (let i = 0; i < 2; i++) await page.getByRole('radio', { name: 'DE', exact: true }).click();
    await page.waitForFunction(() => window.__standIn.emitted.length === 2);
    const record = await page.evaluate(() => ({ saved: window.__standIn.disk.get('settings.json')['app-language'], emitted: window.__standIn.emitted }));
    assert.deepEqual(record.saved, { value: 'de' });
    assert.deepEqual(record.emitted, [
      { from: 'settings', name: 'app-language-changed', payload: 'de' },
      { from: 'settings', name: 'app-language-changed', payload: 'de' },
    ]);
    assert.equal(await page.getByRole('radio', { name: 'DE', exact: true }).getAttribute('aria-checked'), 'true');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it("keeps the settings pages out of the overlay window's script", () => {
    const assets = readdirSync(join(distRoot, 'assets')).filter((f) => f.endsWith('.js'));
    const html = readFileSync(join(distRoot, 'index.html'), 'utf8');
    const entry = assets.filter((f) => html.includes(f));
    assert.equal(entry.length, 1, `one entry script in index.html: ${entry}`);
    const code = (f) => readFileSync(join(distRoot, 'assets', f), 'utf8');
    // A text only the settings frame shows, and one of the help topics.
    for (const text of ['Tastatur- & Sprach-Schnellschalter', 'Antippen: Freihand für lange Diktate']) {
      assert.equal(code(entry[0]).includes(text), false, text);
      assert.ok(assets.some((f) => f !== entry[0] && code(f).includes(text)), text);
    }
  });
});

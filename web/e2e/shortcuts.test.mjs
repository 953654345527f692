// The keyboard and voice shortcuts in a real browser with the stand-in shell: captures from real
// key presses (modifiers, F1 and Enter taken as keys, Super ignored), a refusal of the shell, the
// voice phrases typed key by key; the page in both interface languages, with a screenshot of each.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openWindow } from './harness.mjs';
import { settingsDisk, storedValue, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

async function openSettings(stored = {}, commands = {}) {
  const opened = await openWindow(env.chrome.browser, env.server.origin, { label: 'settings', disk: settingsDisk(stored), commands });
  await opened.page.waitForSelector('[data-section-page="recording"] [data-action="capture-hotkey"]');
  return opened;
}

/** The back-end commands the page called, with their arguments. */
const shortcutCalls = (page) =>
  page.evaluate(() => window.__standIn.calls.filter((c) => /^update_(hotkey|feature_shortcut)$/.test(c.name)).map((c) => [c.name, c.args]));

describe('the key capture', () => {
  it('Ctrl+Alt+Space becomes the push-to-talk key; F1 and Enter are captured as keys and change no section', async () => {
    const { page, context, problems } = await openSettings({ 'global-shortcut': 'F8' });
    const button = '[data-action="capture-hotkey"]';
    await page.click(button);
    assert.equal(await page.textContent(button), 'Listening for keystroke...');
    await page.keyboard.down('Control');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Space');
    await page.keyboard.up('Alt');
    await page.keyboard.up('Control');
    await page.waitForFunction((b) => document.querySelector(b).textContent === 'Ctrl+Alt+Space', button);
    assert.equal(await storedValue(page, 'global-shortcut'), 'CommandOrControl+Alt+Space');

    // The button keeps the focus: Enter during the capture is the key, it does not press the button again.
    await page.click(button);
    await page.keyboard.press('Enter');
    await page.waitForFunction((b) => document.querySelector(b).textContent === 'Enter', button);
    await page.click(button);
    await page.keyboard.press('F1');
    await page.waitForFunction((b) => document.querySelector(b).textContent === 'F1', button);
    assert.equal(await page.getAttribute('main', 'data-active-section'), 'recording');

    // Super held: the key is not taken, the capture goes on.
    await page.click(button);
    await page.keyboard.down('Meta');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Meta');
    assert.equal(await page.textContent(button), 'Listening for keystroke...');
    await page.keyboard.press('F9');
    await page.waitForFunction((b) => document.querySelector(b).textContent === 'F9', button);
    assert.deepEqual(await shortcutCalls(page), [
      ['update_hotkey', { newShortcut: 'CommandOrControl+Alt+Space' }],
      ['update_hotkey', { newShortcut: 'Enter' }],
      ['update_hotkey', { newShortcut: 'F1' }],
      ['update_hotkey', { newShortcut: 'F9' }],
    ]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('a combination the shell refuses keeps the previous key and shows why', async () => {
    const { page, context, problems } = await openSettings({ 'global-shortcut': 'F8' });
    await page.evaluate(() =>
      window.__standIn.handle('update_hotkey', (args) => {
        if (args.newShortcut === 'CommandOrControl+KeyK') throw 'The shortcut "Ctrl+K" is already in use by another application';
        return null;
      }),
    );
    await page.click('[data-action="capture-hotkey"]');
    await page.keyboard.press('Control+KeyK');
    await page.waitForSelector('[data-refusal="ptt"]');
    assert.equal(
      await page.textContent('[data-refusal="ptt"]'),
      'Not changed: the system refused this shortcut (The shortcut "Ctrl+K" is already in use by another application). The previous one stays in force.',
    );
    assert.equal(await page.textContent('[data-action="capture-hotkey"]'), 'F8');
    assert.equal(await storedValue(page, 'global-shortcut'), 'F8');
    assert.deepEqual(await shortcutCalls(page), [
      ['update_hotkey', { newShortcut: 'CommandOrControl+KeyK' }],
      ['update_hotkey', { newShortcut: 'F8' }],
    ]);
    // The page shell reports nothing: the refusal is handled.
    assert.deepEqual(
      problems.filter((p) => !p.startsWith('console: Failed to update ptt hotkey:')),
      [],
    );
    await context.close();
  });
});

describe('the shortcuts page', () => {
  for (const language of ['en', 'de']) {
    const t =
      language === 'de'
        ? { nav: 'Tastatur- & Sprach-Schnellschalter', keys: 'Funktions-Kurzbefehle', voice: 'Sprach-Auslöser für Umschalter', row: 'Passende Emojis ergänzen', listening: 'Hört zu …', unset: 'Nicht belegt', clear: 'Kurzbefehl löschen', placeholder: 'z. B. „Emojis an“' }
        : { nav: 'Keyboard & voice shortcuts', keys: 'Feature Toggle Shortcuts', voice: 'Voice Toggle Triggers', row: 'Add Fitting Emojis', listening: 'Listening...', unset: 'Not set', clear: 'Clear shortcut', placeholder: 'e.g. "emojis on"' };

    it(`in ${language === 'de' ? 'German' : 'English'}: a feature shortcut, its clearing and a voice phrase typed key by key`, async () => {
      const { page, context, problems } = await openSettings({ 'app-language': language, 'voice-toggles': { toggle_grammar: 'grammar on' } });
      await page.click(`aside button[data-section="toggles"]`);
      await page.waitForSelector(`h2:has-text("${t.nav}")`);
      await page.click(`button:has-text("${t.keys}")`);
      await page.click(`button:has-text("${t.voice}")`);
      const row = '[data-block="feature-shortcuts"] [data-feature="toggle_emojis"]';
      await page.waitForSelector(`${row} span:has-text("${t.row}")`);
      assert.equal(await page.textContent(`${row} [data-shortcut-button]`), t.unset);

      await page.click(`${row} [data-shortcut-button]`);
      await page.waitForFunction(([r, l]) => document.querySelector(`${r} [data-shortcut-button]`).textContent === l, [row, t.listening]);
      await page.keyboard.press('Escape');
      await page.waitForFunction((r) => document.querySelector(`${r} [data-shortcut-button]`).textContent === 'Escape', row);
      assert.deepEqual((await storedValue(page, 'feature-shortcuts')).toggle_emojis, 'Escape');
      assert.equal(await page.getAttribute(`${row} [data-clear-shortcut]`, 'title'), t.clear);

      const field = '[data-block="voice-toggles"] [data-feature="toggle_emojis"] input';
      assert.equal(await page.getAttribute(field, 'placeholder'), t.placeholder);
      await page.click(field);
      await page.keyboard.type('emojis on ', { delay: 20 });
      assert.equal((await storedValue(page, 'voice-toggles')).toggle_emojis, 'emojis on ');
      assert.equal((await storedValue(page, 'voice-toggles')).toggle_grammar, 'grammar on');
      await page.screenshot({ path: `/tmp/sv-e2e-shortcuts-${language}.png`, fullPage: true });

      await page.click(`${row} [data-clear-shortcut]`);
      await page.waitForFunction(([r, u]) => document.querySelector(`${r} [data-shortcut-button]`).textContent === u, [row, t.unset]);
      assert.equal((await storedValue(page, 'feature-shortcuts')).toggle_emojis, 'none');
      assert.deepEqual(await shortcutCalls(page), [
        ['update_feature_shortcut', { id: 'toggle_emojis', newShortcut: 'Escape' }],
        ['update_feature_shortcut', { id: 'toggle_emojis', newShortcut: 'none' }],
      ]);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

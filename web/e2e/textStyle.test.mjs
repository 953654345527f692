// The Text & style page in a real browser, in both interface languages: its own texts chosen by the
// language, the English-only texts shown in German by the page translator, the preview following
// the switches, and the choices stored.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openSettingsSection, storedValue, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

const cases = {
  en: {
    heading: 'Text & style',
    preset: 'Filter preset',
    option: 'Default (Balanced & Professional)',
    rules: 'Individual Processing Rules',
    question: 'Ask a question',
    processed: 'Hey I need to check if the user id is valid... First ask the database, second return the result.',
    casual: '👋 hey i need to check if the user id is valid... first ask the database, second return the result. 🔍',
  },
  de: {
    heading: 'Text & Stil',
    preset: 'Filtervorlage',
    option: 'Standard (ausgewogen & professionell)',
    rules: 'Individuelle Verarbeitungsregeln',
    question: 'Frage stellen',
    processed: 'Hey ich muss prüfen, ob die User-ID gültig ist. Erstens die Datenbank fragen, zweitens das Ergebnis zurückgeben.',
    casual: '👋 hey ich muss prüfen ob die user id gültig ist... erstens die datenbank fragen, zweitens das ergebnis zurückgeben. 🔍',
  },
};

describe('the Text & style page', () => {
  for (const language of ['en', 'de']) {
    it(`in ${language === 'de' ? 'German' : 'English'}: texts, preview, preset and switches`, async () => {
      const t = cases[language];
      const { page, context, problems } = await openSettingsSection(env.chrome.browser, env.server.origin, 'filters', {
        stored: { 'app-language': language },
      });
      await page.waitForSelector(`h2:has-text("${t.heading}")`);
      await page.waitForSelector(`text=${t.preset}`);
      await page.waitForSelector(`button:has-text("${t.rules}")`);
      await page.waitForSelector(`h3:has-text("${t.question}")`);
      assert.equal(await page.$eval('[data-card="preset"] select', (s) => s.selectedOptions[0].textContent), t.option);
      assert.equal(await page.textContent('[data-preview="processed"]'), t.processed);

      await page.selectOption('[data-card="preset"] select', 'casual');
      await page.waitForFunction((text) => document.querySelector('[data-preview="processed"]').textContent === text, t.casual);
      assert.deepEqual(await storedValue(page, 'ai-filters'), {
        preset: 'casual',
        custom: { remove_fillers: true, fix_grammar: false, preserve_code: false, add_emojis: true, bullet_points: false, use_clipboard: true, auto_enter: false },
      });
      await page.click('[data-switch="add_emojis"] input');
      await page.waitForFunction(() => document.querySelector('[data-card="preset"] select').value === 'custom');
      assert.equal((await storedValue(page, 'ai-filters')).preset, 'custom');

      await page.screenshot({ path: `/tmp/sv-e2e-textStyle-${language}.png`, fullPage: true });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

const appTexts = {
  en: {
    add: '+ Add app',
    entry: 'Thunderbird · Email',
    style: 'Style for Thunderbird',
    remove: 'Delete',
    question: 'Delete “Support”? 2 assignment(s) using it switch to Neutral.',
    changed: ['Thunderbird', 'changed', 'thunderbird', 'Reset'],
    yours: ['Jira', 'yours', 'browser tab with “jira”', 'Remove'],
  },
  de: {
    add: '+ Programm zuordnen',
    entry: 'Thunderbird · E-Mail',
    style: 'Stil für Thunderbird',
    remove: 'Löschen',
    question: '„Support“ löschen? 2 Zuordnung(en) damit werden Neutral.',
    changed: ['Thunderbird', 'geändert', 'thunderbird', 'Zurücksetzen'],
    yours: ['Jira', 'eigene', 'Browser-Tab mit „jira“', 'Entfernen'],
  },
};

/** A user row's texts: name, badge, key description and its button. */
const rowTexts = (page, key) =>
  page.$eval(`[data-block="assignments"] [data-assignment="${key}"]`, (row) => [
    ...[...row.querySelectorAll('span')].filter((s) => s.children.length === 0).map((s) => s.textContent),
    row.querySelector('button').textContent,
  ]);

describe('the app-specific styles', () => {
  for (const language of ['en', 'de']) {
    it(`in ${language === 'de' ? 'German' : 'English'}: a built-in app under its Linux name counts as the built-in app (badge, deleting a style, its own style again)`, async () => {
      const t = appTexts[language];
      const styles = { edits: {}, added: [{ id: 'custom-s', name: 'Support', guidance: 'Formal.' }], options: {} };
      const jira = { key: 'site:jira', name: 'Jira', category: 'custom-s' };
      const { page, context, problems } = await openSettingsSection(env.chrome.browser, env.server.origin, 'filters', {
        stored: { 'app-language': language, styles, 'app-styles': [{ key: 'exe:thunderbird', name: 'Thunderbird', category: 'custom-s' }, jira] },
        commands: { open_apps: [{ exe: 'thunderbird', title: 'Inbox - Mozilla Thunderbird', hwnd: 4194307 }] },
      });
      await page.waitForSelector('[data-block="assignments"] [data-assignment="exe:thunderbird"]');
      assert.deepEqual(await rowTexts(page, 'exe:thunderbird'), t.changed);
      assert.deepEqual(await rowTexts(page, 'site:jira'), t.yours);

      // Deleting the style: Thunderbird's row goes (its built-in Email applies again), Jira's turns neutral.
      const asked = [];
      page.on('dialog', (dialog) => {
        asked.push([dialog.type(), dialog.message()]);
        void dialog.accept();
      });
      await page.click('[data-style="custom-s"] > button');
      await page.click(`[data-style="custom-s"] button:text-is("${t.remove}")`);
      await page.waitForSelector('[data-style="custom-s"]', { state: 'detached' });
      assert.deepEqual(asked, [['confirm', t.question]]);
      await page.waitForSelector('[data-block="assignments"] [data-assignment="exe:thunderbird"]', { state: 'detached' });
      assert.deepEqual(await storedValue(page, 'app-styles'), [{ ...jira, category: 'other' }]);

      // Picked by its Linux name, it gets its built-in style and the badge of a changed built-in app.
      await page.click(`button:text-is("${t.add}")`);
      await page.click(`[data-picker-entry="thunderbird"]:has-text("${t.entry}")`);
      await page.waitForSelector(`select[aria-label="${t.style}"]`);
      assert.equal(await page.$eval(`select[aria-label="${t.style}"]`, (s) => s.value), 'email');
      assert.deepEqual(await rowTexts(page, 'exe:thunderbird'), t.changed);
      assert.deepEqual(await storedValue(page, 'app-styles'), [
        { key: 'exe:thunderbird', name: 'Thunderbird', category: 'email' },
        { ...jira, category: 'other' },
      ]);

      // Another style, then its built-in style again: no row of the user's is left for it.
      await page.selectOption(`select[aria-label="${t.style}"]`, 'chat');
      await page.waitForFunction(() => window.__standIn.store('settings.json').get('app-styles')?.value[0]?.category === 'chat');
      await page.selectOption(`select[aria-label="${t.style}"]`, 'email');
      await page.waitForSelector('[data-block="assignments"] [data-assignment="exe:thunderbird"]', { state: 'detached' });
      assert.deepEqual(await storedValue(page, 'app-styles'), [{ ...jira, category: 'other' }]);

      // The user's names are left alone by the page translator.
      assert.equal(await page.$eval('[data-assignment="site:jira"]', (e) => e.closest('[translate="no"]') !== null), true);
      await page.locator('[data-block="app-styles"]').screenshot({ path: `/tmp/sv-e2e-appStyles-${language}.png` });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

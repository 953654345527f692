// The snippets page in a real browser, in both languages: the editor's texts, a snippet edited in
// place and saved, the user's text never translated.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openSettingsSection, storedValue, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

const texts = {
  en: { heading: 'Voice Snippets (Macros)', create: 'Create New Snippet', edit: 'Edit Snippet', update: 'Update Snippet', trigger: "e.g. 'insert weekly update'", editTip: 'Edit snippet' },
  de: { heading: 'Sprach-Snippets (Makros)', create: 'Neues Snippet erstellen', edit: 'Snippet bearbeiten', update: 'Snippet aktualisieren', trigger: 'z. B. „Wochenupdate einfügen“', editTip: 'Snippet bearbeiten' },
};

describe('the snippets page', () => {
  for (const language of ['en', 'de']) {
    it(`in ${language === 'de' ? 'German' : 'English'}`, async () => {
      const t = texts[language];
      const snippets = [{ id: '1', trigger: 'Bug report', content: 'Steps:\n- Open\n- Crash' }];
      const { page, context, problems } = await openSettingsSection(env.chrome.browser, env.server.origin, 'snippets', {
        stored: { 'app-language': language, 'voice-snippets': snippets },
      });
      await page.waitForSelector(`h2:has-text("${t.heading}")`);
      assert.equal(await page.textContent('[data-card="snippet-editor"] h3'), t.create);
      assert.deepEqual(await page.$$eval('[data-snippet="1"] [translate="no"]', (els) => els.map((e) => e.textContent)), ['"Bug report"', 'Steps:\n- Open\n- Crash']);
      await page.click(`[data-snippet="1"] button[title="${t.editTip}"]`);
      await page.waitForFunction((text) => document.querySelector('[data-card="snippet-editor"] h3').textContent === text, t.edit);
      assert.equal(await page.inputValue(`input[placeholder="${t.trigger}"]`), 'Bug report');
      await page.screenshot({ path: `/tmp/sv-e2e-snippets-${language}.png` });
      await page.fill(`input[placeholder="${t.trigger}"]`, 'bug template');
      await page.click(`button:text-is("${t.update}")`);
      await page.waitForSelector(`text='"bug template"'`);
      assert.deepEqual(await storedValue(page, 'voice-snippets'), [{ id: '1', trigger: 'bug template', content: 'Steps:\n- Open\n- Crash' }]);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

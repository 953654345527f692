// The dictionary page in a real browser with the real page translator: its English-only texts in
// German, the user's words never translated ("Bug" stays "Bug", though the translator's table has
// "Bug"), suggestions from the history, and words added with Enter.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openSettingsSection, storedValue, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

const history = [
  { rawText: 'ask jura about the ticket', finalText: 'Ask Jira about the ticket.' },
  { rawText: 'jura is down again', finalText: 'Jira is down again.' },
];

const texts = {
  en: { heading: 'Personal Dictionary', add: 'Add', saved: 'Your saved words', suggestions: 'Suggestions from your history', take: 'Add' },
  de: { heading: 'Persönliches Wörterbuch', add: 'Hinzufügen', saved: 'Gespeicherte Wörter', suggestions: 'Vorschläge aus deinem Verlauf', take: 'Übernehmen' },
};

describe('the dictionary page', () => {
  for (const language of ['en', 'de']) {
    it(`in ${language === 'de' ? 'German' : 'English'}`, async () => {
      const t = texts[language];
      const { page, context, problems } = await openSettingsSection(env.chrome.browser, env.server.origin, 'dictionary', {
        stored: { 'app-language': language, 'personal-dictionary': [{ id: '1', incorrect: 'back', correct: 'Bug' }], 'dictation-history': history },
      });
      await page.waitForSelector(`h2:has-text("${t.heading}")`);
      await page.waitForSelector(`h3:has-text("${t.saved}")`);
      await page.waitForSelector(`text=${t.suggestions}`);
      assert.deepEqual(await page.$$eval('[data-entry="1"] [translate="no"]', (els) => els.map((e) => e.textContent)), ['"back"', '"Bug"']);
      assert.equal(await page.getAttribute('[data-entry="1"] button', 'title'), language === 'de' ? 'Wort entfernen' : 'Remove this word');
      await page.screenshot({ path: `/tmp/sv-e2e-dictionary-${language}.png` });

      await page.click(`[data-card="suggestions"] button:text-is("${t.take}")`);
      await page.waitForSelector('[data-card="suggestions"]', { state: 'detached' });
      const placeholders = language === 'de' ? ['Wenn STT hört …', 'Ersetzen durch …'] : ['If STT hears...', 'Replace it with...'];
      await page.fill(`input[placeholder="${placeholders[0]}"]`, 'cube cuddle');
      await page.fill(`input[placeholder="${placeholders[1]}"]`, 'kubectl');
      await page.press(`input[placeholder="${placeholders[1]}"]`, 'Enter');
      await page.waitForSelector(`text='"kubectl"'`);
      const stored = await storedValue(page, 'personal-dictionary');
      assert.deepEqual(stored.map((e) => [e.incorrect, e.correct]), [['back', 'Bug'], ['jura', 'Jira'], ['cube cuddle', 'kubectl']]);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

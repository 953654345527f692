// The insertion & clipboard page in a real browser, in both languages: the option groups with the
// stored choice, the two switches with the translator's German, the trigger field stored as typed.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openSettingsSection, storedValue, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

const texts = {
  en: { heading: 'Insertion & clipboard', paste: 'Always paste', front: 'Where I am at the end', enter: 'Auto-Submit (Press Enter)', clip: 'Enable Clipboard AI Context', words: 'Custom Trigger Word(s) ' },
  de: { heading: 'Einfügen & Zwischenablage', paste: 'Immer einfügen', front: 'Wo ich am Ende bin', enter: 'Automatisch absenden (Eingabetaste)', clip: 'KI-Kontext aus Zwischenablage aktivieren', words: 'Eigene Auslösewörter ' },
};

describe('the insertion page', () => {
  for (const language of ['en', 'de']) {
    it(`in ${language === 'de' ? 'German' : 'English'}`, async () => {
      const t = texts[language];
      const { page, context, problems } = await openSettingsSection(env.chrome.browser, env.server.origin, 'insertion', {
        stored: { 'app-language': language, 'insert-method': 'paste' },
      });
      await page.waitForSelector(`h2:has-text("${t.heading}")`);
      await page.waitForSelector(`[data-option="paste"][aria-checked="true"]:has-text("${t.paste}")`);
      await page.waitForSelector(`[data-switch="auto_enter"] :text-is("${t.enter}")`);
      await page.click(`[data-switch="use_clipboard"] :text-is("${t.clip}")`);
      await page.waitForSelector('[data-field="clipboard-trigger"] input');
      assert.equal(await page.textContent('[data-field="clipboard-trigger"] > span > span:first-child'), t.words);
      assert.equal(await page.inputValue('[data-field="clipboard-trigger"] input'), 'Zwischenablage, Clipboard');
      await page.fill('[data-field="clipboard-trigger"] input', ' Ablage, KI ');
      await page.click(`[role="radio"]:has-text("${t.front}")`);
      await page.waitForFunction(() => window.__standIn.store('settings.json').get('insert-target')?.value === 'front');
      assert.equal(await storedValue(page, 'clipboard-trigger'), ' Ablage, KI ');
      assert.equal((await storedValue(page, 'ai-filters')).preset, 'custom');
      await page.screenshot({ path: `/tmp/sv-e2e-insertion-${language}.png` });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

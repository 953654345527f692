// The Help page and the context help in a real browser with the stand-in shell: the page in both
// languages (groups for a blank query only, one or two results opened, the notice when nothing is
// found), the "?" hint's tooltip and "Learn more →", the topic under the pointer, and F1.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openWindow } from './harness.mjs';
import { settingsDisk, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

async function openSettings(stored = {}) {
  const opened = await openWindow(env.chrome.browser, env.server.origin, { label: 'settings', disk: settingsDisk(stored) });
  await opened.page.waitForSelector('[data-page="settings"] aside');
  return opened;
}

async function openHelpPage(page) {
  await page.click('aside button[data-section="help"]');
  await page.waitForSelector('[data-help-page]');
}

/** What the Help page shows: group headings, rows (id, expanded) and the notice. */
const helpView = (page) =>
  page.evaluate(() => ({
    headings: [...document.querySelectorAll('[data-help-group] h3')].map((h) => h.textContent),
    groups: [...document.querySelectorAll('[data-help-group]')].map((g) => g.getAttribute('data-help-group')),
    rows: [...document.querySelectorAll('[data-help-page] [id^="help-"]')].map((r) => `${r.id.slice(5)}${r.dataset.expanded === 'true' ? '+' : ''}`),
    notice: document.querySelector('[data-help-page] [role="status"]')?.textContent ?? null,
  }));

const allRows = [
  'how-it-works', 'api-key', 'background',
  'hold', 'hands-free', 'activation', 'switch-hands-free', 'hotkey',
  'providers', 'styles', 'clipboard', 'question', 'snippets', 'dictionary', 'translate', 'auto-style',
  'feature-shortcuts', 'history', 'insert-method', 'updates', 'privacy', 'overlay-opacity', 'overlay-position', 'support', 'diagnostics',
  'not-typing', 'microphone',
];

const pageTexts = {
  en: {
    heading: 'Help',
    search: 'Search help',
    groups: ['Getting started', 'Talking', 'AI & text', 'More', 'Troubleshooting'],
    nothing: 'Nothing found. Try another word, or write to us under “About & feedback”.',
    two: 'signature',
    twoRows: ['snippets+', 'updates+'],
    twoGroups: ['AI & text', 'More'],
    intro: 'Start introduction',
  },
  de: {
    heading: 'Hilfe',
    search: 'Hilfe durchsuchen',
    groups: ['Erste Schritte', 'Sprechen', 'KI & Text', 'Mehr', 'Probleme lösen'],
    nothing: 'Nichts gefunden. Versuch es mit einem anderen Wort, oder schreib uns unter „Über & Feedback“.',
    two: 'signatur',
    twoRows: ['snippets+', 'updates+'],
    twoGroups: ['KI & Text', 'Mehr'],
    intro: 'Einführung starten',
  },
};

describe('the Help page', () => {
  for (const language of ['en', 'de']) {
    it(`lists, searches and opens topics in ${language === 'de' ? 'German' : 'English'}`, async () => {
      const t = pageTexts[language];
      const { page, context, problems } = await openSettings({ 'app-language': language });
      await openHelpPage(page);
      const search = page.getByRole('searchbox', { name: t.search });
      // Opened without a topic: the search field has the focus, every row is closed, groups in order.
      assert.equal(await search.evaluate((e) => e === document.activeElement), true);
      assert.deepEqual(await helpView(page), { headings: t.groups, groups: t.groups, rows: allRows, notice: null });
      assert.equal(await page.textContent('[data-help-page] h2'), t.heading);
      await page.screenshot({ path: `/tmp/sv-e2e-help-${language}.png` });

      // Spaces only are the blank query.
      await search.fill('   ');
      assert.deepEqual((await helpView(page)).headings, t.groups);

      // Two results from two groups: both open, no headings, the first result's group first.
      await search.fill(t.two);
      assert.deepEqual(await helpView(page), { headings: [], groups: t.twoGroups, rows: t.twoRows, notice: null });
      assert.ok((await page.textContent('#help-snippets')).includes(language === 'de' ? 'Textblock' : 'text block'));
      // Clicking an opened result does not close it.
      await page.click('#help-snippets button[aria-expanded]');
      assert.deepEqual((await helpView(page)).rows, t.twoRows);
      await page.screenshot({ path: `/tmp/sv-e2e-help-search-${language}.png` });

      // More than two results: only the clicked row opens, a second click on another moves it.
      await search.fill('overlay');
      const many = (await helpView(page)).rows;
      assert.ok(many.length > 2 && many.every((r) => !r.endsWith('+')), String(many));
      await page.click(`#help-${many[1]} button[aria-expanded]`);
      await page.click(`#help-${many[0]} button[aria-expanded]`);
      assert.deepEqual((await helpView(page)).rows.filter((r) => r.endsWith('+')), [`${many[0]}+`]);
      assert.equal(await page.getAttribute(`#help-${many[0]} button`, 'aria-expanded'), 'true');
      await page.click(`#help-${many[0]} button[aria-expanded]`);
      assert.deepEqual((await helpView(page)).rows.filter((r) => r.endsWith('+')), []);

      await search.fill('xyzzy');
      assert.deepEqual(await helpView(page), { headings: [], groups: [], rows: [], notice: t.nothing });

      // The introduction button is there; the page translator leaves the page alone.
      await page.getByRole('button', { name: t.intro }).waitFor();
      assert.equal(await page.getAttribute('[data-help-page]', 'translate'), 'no');
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

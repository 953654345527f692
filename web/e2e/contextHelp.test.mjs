// Every "?" hint of every settings page, in English and German, at the settings window's size and
// at a small one: its open tooltip lies wholly inside the window, and neither the document nor the
// scrolling content pane gains a horizontal scroll bar for it.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { build } from 'esbuild';
import { openWindow, webRoot } from './harness.mjs';
import { settingsDisk, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

/** The table of where the pages place their hints. */
async function hintPlacements() {
  const out = await build({
    entryPoints: [join(webRoot, 'help/hintPlacements.ts')],
    bundle: true,
    format: 'esm',
    write: false,
    logLevel: 'silent',
  });
  const module = await import(`data:text/javascript;base64,${Buffer.from(out.outputFiles[0].text).toString('base64')}`);
  return module.helpHintPlacements;
}

// The settings window opens at 900 × 700 and has no minimum size; 680 × 480 is about the smallest
// window in which every page still fits its width in both languages.
const sizes = [
  { width: 900, height: 700 },
  { width: 680, height: 480 },
];
const textStyleSections = new Set(['dictionary', 'snippets', 'insertion']);

async function showSection(page, section) {
  if (textStyleSections.has(section)) {
    await page.click('aside button[data-section="filters"]');
    await page.click(`main nav button[data-section="${section}"]`);
  } else {
    await page.click(`aside button[data-section="${section}"]`);
  }
  await page.waitForSelector(`main [data-section-page="${section}"]`);
}

/** Opens every fold-out of the page (its hints are in the page only then), until none is left. */
async function unfoldAll(page) {
  for (let round = 0; round < 5; round++) {
    const opened = await page.evaluate(() => {
      let n = 0;
      for (const button of document.querySelectorAll('main button[aria-expanded="false"]')) {
        if (button.closest('[data-help-topic]')) continue;
        button.click();
        n++;
      }
      for (const details of document.querySelectorAll('main details:not([open])')) {
        details.open = true;
        n++;
      }
      return n;
    });
    if (opened === 0) return;
    await page.waitForTimeout(50);
  }
}

/** The open tooltip's box and how far the document and the content pane scroll sideways. */
const openTooltip = (page) =>
  page.evaluate(() => {
    const tip = document.querySelector('[role="tooltip"]');
    const box = tip.getBoundingClientRect();
    const sideways = (el) => el.scrollWidth - el.clientWidth;
    return {
      topic: tip.closest('[data-help-topic]').getAttribute('data-help-topic'),
      box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom },
      document: sideways(document.scrollingElement),
      pane: sideways(document.querySelector('main[data-help-boundary]')),
    };
  });

// Each run has a page of its own: they go side by side.
describe('context-help tooltips stay inside the window', { concurrency: true }, () => {
  for (const language of ['en', 'de']) {
    for (const size of sizes) {
      it(`every hint, ${language === 'de' ? 'German' : 'English'}, ${size.width} × ${size.height}`, async () => {
        const placements = await hintPlacements();
        const sections = [...new Set(placements.map((p) => p.section))];
        const { page, context, problems } = await openWindow(env.chrome.browser, env.server.origin, {
          label: 'settings',
          disk: settingsDisk({ 'app-language': language }),
        });
        await page.setViewportSize(size);
        await page.waitForSelector('[data-page="settings"] aside');
        const escaped = [];
        for (const section of sections) {
          await showSection(page, section);
          await unfoldAll(page);
          const hints = await page.$$('main [data-help-topic] > button');
          const topics = await page.$$eval('main [data-help-topic] > button', (els) => els.map((e) => e.parentElement.getAttribute('data-help-topic')));
          const expected = placements.filter((p) => p.section === section).map((p) => p.topic);
          assert.deepEqual([...topics].sort(), [...expected].sort(), `the hints of ${section}`);
          for (const hint of hints) {
            await hint.scrollIntoViewIfNeeded();
            await hint.hover();
            await page.waitForSelector('[role="tooltip"]');
            const { topic, box, document: doc, pane } = await openTooltip(page);
            const inside = box.left >= 0 && box.top >= 0 && box.right <= size.width && box.bottom <= size.height;
            if (!inside || doc > 0 || pane > 0) escaped.push({ section, topic, box, sideways: { document: doc, pane } });
            await page.mouse.move(1, size.height - 1);
            await page.waitForSelector('[role="tooltip"]', { state: 'detached' });
          }
        }
        assert.deepEqual(escaped, []);
        assert.deepEqual(problems, []);
        await context.close();
      });
    }
  }
});

// The answer views in a real browser: the answer window through the built pages and the stand-in
// shell, the overlay's answer panel through a preview page that runs the real question flow and
// panel with the built styles. Clocks are Playwright's controlled clock, never real waits.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { build } from 'esbuild';
import { distRoot, launchBrowser, openWindow, serveDist, webRoot } from './harness.mjs';

let server;
let chrome;
let previewScript;

const record = {
  question: 'Who wrote <i>Faust</i>?',
  answer: 'Johann Wolfgang von Goethe.\n\nThe first part appeared in 1808; the second in 1832.',
  error: false,
  askedAt: 1_767_000_000_000,
  sources: [
    { url: 'https://de.wikipedia.org/wiki/Faust', title: 'Faust <b>I</b> – Wikipedia' },
    { url: 'https://example.org/goethe', title: 'Goethe' },
  ],
};

const texts = {
  en: { copy: 'Copy', copied: 'Copied', sources: 'Sources', close: 'Close', dialog: 'Answer' },
  de: { copy: 'Kopieren', copied: 'Kopiert', sources: 'Quellen', close: 'Schließen', dialog: 'Antwort' },
};

before(async () => {
  server = await serveDist();
  chrome = await launchBrowser();
  const out = await build({
    entryPoints: [join(webRoot, 'answers/testing/panelPreview.tsx')],
    bundle: true,
    format: 'iife',
    globalName: 'PanelPreview',
    jsx: 'automatic',
    write: false,
    target: 'chrome102',
    logLevel: 'silent',
    define: { 'import.meta.env': '{}', 'process.env.NODE_ENV': '"production"' },
  });
  previewScript = out.outputFiles[0].text;
});

after(async () => {
  await chrome?.close();
  await server?.close();
});

async function sourcesShown(page) {
  return page.$$eval('[data-answer-sources] li button', (buttons) =>
    buttons.map((b) => ({ text: b.textContent, title: b.title, markup: b.querySelector('*') !== null })),
  );
}

const expectedSources = [
  { text: '1. Faust <b>I</b> – Wikipedia', title: 'https://de.wikipedia.org/wiki/Faust', markup: false },
  { text: '2. Goethe', title: 'https://example.org/goethe', markup: false },
];

describe('answer window', () => {
  for (const language of ['en', 'de']) {
    it(`shows the last answer with its sources (${language}); Copy takes the whole answer; "${texts[language].copied}" clears after 1500 ms`, async () => {
      const { page, context, problems } = await openWindow(chrome.browser, server.origin, {
        label: 'answer',
        disk: { 'settings.json': { 'app-language': { value: language }, 'last-answer': { value: record } } },
      });
      const t = texts[language];
      await page.waitForSelector('[data-answer-text]');
      assert.equal(await page.textContent('[data-answer-question]'), record.question);
      assert.equal(await page.textContent('[data-answer-text]'), record.answer);
      assert.equal(await page.textContent('[data-answer-sources] > div'), t.sources);
      assert.deepEqual(await sourcesShown(page), expectedSources);

      await page.getByRole('button', { name: '2. Goethe' }).click();
      await page.waitForFunction(() => window.__standIn.opened.length === 1);
      assert.deepEqual(await page.evaluate(() => window.__standIn.opened), ['https://example.org/goethe']);

      // From here on the page's time moves only when the test moves it.
      await page.clock.install({ time: 0 });
      await page.clock.pauseAt(1000);
      await page.getByRole('button', { name: t.copy, exact: true }).click();
      await page.getByRole('button', { name: t.copied, exact: true }).waitFor();
      assert.equal(await page.evaluate(() => window.__standIn.clipboard), record.answer);
      await page.clock.runFor(1499);
      assert.equal(await page.getByRole('button', { name: t.copied, exact: true }).count(), 1);
      await page.clock.runFor(1);
      await page.getByRole('button', { name: t.copy, exact: true }).waitFor();

      // The close button hides the window and takes it out of the taskbar ("hide" by default).
      await page.evaluate(() => window.__standInWindow.state.visible = true);
      await page.getByRole('button', { name: t.close, exact: true }).click();
      await page.waitForFunction(() => window.__standInWindow.state.visible === false);
      assert.equal(await page.evaluate(() => window.__standInWindow.state.skipTaskbar), true);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  it('follows the events: pending first, then the answer', async () => {
    const { page, context } = await openWindow(chrome.browser, server.origin, { label: 'answer' });
    await page.getByText('No question asked yet.').waitFor();
    await page.evaluate((r) => window.__standIn.deliver('answer-pending', { question: r.question, askedAt: r.askedAt, searching: false }), record);
    await page.getByText('Thinking…').waitFor();
    await page.evaluate((r) => window.__standIn.deliver('answer-ready', r), record);
    await page.waitForSelector('[data-answer-sources]');
    assert.equal(await page.textContent('[data-answer-text]'), record.answer);
    await context.close();
  });
});

describe('answer panel', () => {
  async function openPreview(language) {
    const context = await chrome.browser.newContext({ viewport: { width: 440, height: 560 } });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    const css = readdirSync(join(distRoot, 'assets')).find((f) => f.endsWith('.css'));
    await page.route(`${server.origin}/panel-preview.html`, (route) =>
      route.fulfill({
        contentType: 'text/html; charset=utf-8',
        body: `<!doctype html><html lang="${language}"><head><meta charset="utf-8"><link rel="stylesheet" href="./assets/${css}"></head><body><div id="root"></div><script>${previewScript.replace(/<\/script/gi, '<\\/script')}</script></body></html>`,
      }),
    );
    await page.clock.install({ time: 0 });
    await page.goto(`${server.origin}/panel-preview.html`);
    await page.clock.pauseAt(1000);
    await page.evaluate((lang) => {
      window.preview = PanelPreview.mountPanelPreview(document.getElementById('root'), { language: lang });
    }, language);
    return { page, context, problems };
  }

  for (const language of ['en', 'de']) {
    it(`grows, reveals the answer, then lists its sources (${language}); Copy takes the whole answer`, async () => {
      const { page, context, problems } = await openPreview(language);
      const t = texts[language];
      await page.evaluate((r) => window.preview.show(r), record);
      const dialog = page.getByRole('dialog', { name: t.dialog });
      await dialog.waitFor();
      // Sizes as the panel sets them; the browser animates towards them on its own clock.
      const size = () => dialog.evaluate((el) => [el.style.width, el.style.height]);
      assert.deepEqual(await size(), ['240px', '64px']);

      await page.clock.runFor(280 + 30 * 40 + 400);
      assert.equal(await page.textContent('[data-answer-text]'), record.answer);
      assert.deepEqual(await sourcesShown(page), expectedSources);
      assert.equal(await page.textContent('[data-answer-sources] > div'), t.sources);
      const [width, height] = await size();
      assert.equal(width, '400px');
      assert.ok(parseFloat(height) > 96 && parseFloat(height) <= 560 - 40, `height ${height}`);
      assert.equal(await dialog.evaluate((el) => getComputedStyle(el).backgroundColor), 'rgba(3, 7, 18, 0.92)');

      await page.getByRole('button', { name: t.copy, exact: true }).click();
      await page.getByRole('button', { name: t.copied, exact: true }).waitFor();
      assert.deepEqual(await page.evaluate(() => window.preview.copied), [record.answer]);

      await page.getByRole('button', { name: t.close, exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.deepEqual(await page.evaluate(() => window.preview.commands), ['expand_overlay', 'collapse_overlay']);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

// The Help page and the context help in a real browser with the stand-in shell: the page in both
// languages (groups for a blank query only, one or two results opened, the notice when nothing is
// found), the "?" hint's tooltip and "Learn more →", the topic under the pointer, and F1.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { build } from 'esbuild';
import { openWindow, webRoot } from './harness.mjs';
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

/** helpTopicAtPoint as a classic script that defines SvTopicAtPoint. */
async function topicAtPointScript() {
  const out = await build({
    entryPoints: [join(webRoot, 'help/topicAtPoint.ts')],
    bundle: true,
    format: 'iife',
    globalName: 'SvTopicAtPoint',
    write: false,
    target: 'chrome102',
    logLevel: 'silent',
  });
  return out.outputFiles[0].text;
}

// Absolutely placed boxes, so every distance is known: a block with its own anchor (and a button
// in it), a block with one anchor, one with two, one with three, an empty block in the boundary,
// and an anchor outside the boundary.
const fixture = `<!doctype html><html><body style="margin:0">
<div id="outer" style="position:absolute;left:0;top:0;width:900px;height:700px">
  <div style="position:absolute;left:820px;top:600px;width:80px;height:100px">
    <span data-help-topic="outside" style="position:absolute;left:30px;top:50px;width:20px;height:20px"></span>
  </div>
  <div data-help-boundary style="position:absolute;left:0;top:0;width:800px;height:600px">
    <div style="position:absolute;left:0;top:0;width:200px;height:100px">
      <span data-help-topic="own" style="position:absolute;left:10px;top:10px;width:60px;height:30px"><button style="width:30px;height:20px">?</button></span>
    </div>
    <div style="position:absolute;left:0;top:120px;width:200px;height:100px">
      <span data-help-topic="one" style="position:absolute;left:180px;top:0;width:20px;height:20px"></span>
    </div>
    <div style="position:absolute;left:0;top:240px;width:300px;height:100px">
      <span data-help-topic="first" style="position:absolute;left:0;top:0;width:20px;height:20px"></span>
      <span data-help-topic="second" style="position:absolute;left:280px;top:0;width:20px;height:20px"></span>
    </div>
    <div style="position:absolute;left:0;top:360px;width:300px;height:100px">
      <span data-help-topic="a" style="position:absolute;left:0;top:0;width:10px;height:10px"></span>
      <span data-help-topic="b" style="position:absolute;left:100px;top:0;width:10px;height:10px"></span>
      <span data-help-topic="c" style="position:absolute;left:200px;top:0;width:10px;height:10px"></span>
    </div>
    <div style="position:absolute;left:400px;top:0;width:300px;height:300px"></div>
  </div>
</div></body></html>`;

describe('helpTopicAtPoint', () => {
  it('finds the anchor of the setting at the point in a real layout', async () => {
    const context = await env.chrome.browser.newContext({ viewport: { width: 900, height: 700 } });
    const page = await context.newPage();
    await page.setContent(fixture);
    await page.addScriptTag({ content: await topicAtPointScript() });
    const at = (x, y) => page.evaluate(([px, py]) => SvTopicAtPoint.helpTopicAtPoint(px, py), [x, y]);
    const cases = [
      ['on the anchor itself', 60, 35, 'own'],
      ['on the button inside the anchor', 15, 15, 'own'],
      ['beside the anchor in its block', 150, 80, 'own'],
      ['in a block with one anchor, far from it', 5, 215, 'one'],
      ['in a block with two, nearer the first', 100, 300, 'first'],
      ['in a block with two, nearer the second', 200, 330, 'second'],
      ['at equal distance from both: the first', 150, 250, 'first'],
      ['in a block with three', 150, 420, null],
      ['in a block without anchors: the walk stops at the boundary', 500, 100, null],
      ['outside the window', 2000, 2000, null],
      ['outside the boundary, in a block with one anchor', 830, 610, 'outside'],
      ['in the block that holds the boundary and more than two anchors', 810, 300, null],
    ];
    for (const [name, x, y, expected] of cases) assert.equal(await at(x, y), expected, name);
    await context.close();
  });
});

/** Where the row of a topic is, relative to the content pane, once scrolling has settled. */
async function settledRow(page, id) {
  let last = null;
  for (let i = 0; i < 50; i++) {
    const now = await page.evaluate((topic) => {
      const row = document.getElementById(`help-${topic}`);
      const pane = document.querySelector('[data-help-boundary]');
      if (!row || !pane) return null;
      const r = row.getBoundingClientRect();
      const p = pane.getBoundingClientRect();
      return { top: Math.round(r.top - p.top), bottom: Math.round(r.bottom - p.top), pane: Math.round(p.height), scroll: Math.round(pane.scrollTop) };
    }, id);
    if (last && now && JSON.stringify(now) === JSON.stringify(last)) return now;
    last = now;
    await page.waitForTimeout(60);
  }
  return last;
}

const focusState = (page) =>
  page.evaluate(() => ({
    section: document.querySelector('[data-section-page]')?.getAttribute('data-section-page'),
    expanded: [...document.querySelectorAll('[data-help-page] [data-expanded="true"]')].map((r) => r.id),
    searchFocused: document.activeElement?.getAttribute('type') === 'search',
    query: document.querySelector('[data-help-page] input')?.value ?? null,
  }));

describe('context help', () => {
  it('F1 over a setting opens its topic, centred, and then focuses the search field', async () => {
    const { page, context, problems } = await openSettings();
    await page.click('aside button[data-section="filters"]');
    await page.waitForSelector('[data-card="output-language"]');
    // The output-language card holds one hint ("translate"): F1 over its list opens that topic.
    await page.hover('[data-card="output-language"] select');
    await page.keyboard.press('F1');
    await page.waitForSelector('[data-help-page]');
    assert.deepEqual(await focusState(page), { section: 'help', expanded: ['help-translate'], searchFocused: true, query: '' });
    const row = await settledRow(page, 'translate');
    const middle = (row.top + row.bottom) / 2;
    assert.ok(Math.abs(middle - row.pane / 2) < 40 && row.scroll > 0, `centred: ${JSON.stringify(row)}`);
    await page.screenshot({ path: '/tmp/sv-e2e-help-f1.png' });

    // F1 on the Help page finds no topic: the search keeps the focus and the open row stays.
    await page.getByRole('searchbox').fill('language');
    await page.mouse.move(500, 300);
    await page.keyboard.press('Shift+F1');
    assert.deepEqual(await focusState(page), { section: 'help', expanded: ['help-translate'], searchFocused: true, query: 'language' });

    // On the Text & style page's background the page holds four hints: Help opens without a topic.
    await page.click('aside button[data-section="filters"]');
    await page.waitForSelector('[data-card="output-language"]');
    const card = await page.locator('[data-card="output-language"]').boundingBox();
    await page.mouse.move(card.x + card.width / 2, card.y - 10);
    await page.keyboard.press('F1');
    assert.deepEqual(await focusState(page), { section: 'help', expanded: [], searchFocused: true, query: '' });

    // Shift+F1 over the Dictionary page's sidebar entry: the page holds one hint, which opens.
    await page.click('aside button[data-section="filters"]');
    await page.click('main nav button[data-section="dictionary"]');
    await page.waitForSelector('[data-section-page="dictionary"]');
    await page.hover('aside h1');
    await page.keyboard.press('Shift+F1');
    assert.deepEqual(await focusState(page), { section: 'help', expanded: ['help-dictionary'], searchFocused: true, query: '' });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('F1 before the pointer has moved opens Help without a topic', async () => {
    const { page, context, problems } = await openSettings();
    await page.click('aside button[data-section="filters"]');
    await page.click('main nav button[data-section="dictionary"]');
    await page.waitForSelector('[data-section-page="dictionary"]');
    await page.focus('main input');
    await page.keyboard.press('F1');
    assert.deepEqual(await focusState(page), { section: 'help', expanded: [], searchFocused: true, query: '' });
    assert.deepEqual(problems, []);
    await context.close();
  });

  for (const language of ['en', 'de']) {
    it(`the "?" hint shows its topic and "Learn more →" opens it (${language})`, async () => {
      const { page, context, problems } = await openSettings({ 'app-language': language });
      await page.click('aside button[data-section="filters"]');
      await page.click('main nav button[data-section="dictionary"]');
      const hint = page.getByRole('button', { name: language === 'de' ? 'Hilfe: Wörterbuch' : 'Help: Dictionary' });
      await hint.hover();
      const tooltip = page.getByRole('tooltip');
      await tooltip.waitFor();
      assert.equal(await hint.getAttribute('aria-expanded'), 'true');
      const shown = await tooltip.innerText();
      assert.ok(shown.startsWith(language === 'de' ? 'Wörterbuch\n' : 'Dictionary\n'), shown);
      assert.ok(shown.includes(language === 'de' ? 'Bring Sottovox bei' : 'Teach Sottovox'), shown);
      // The tooltip lines up with the hint's left edge and lies 1.5rem below its top.
      const [h, t] = [await page.locator('[data-help-topic="dictionary"]').boundingBox(), await tooltip.boundingBox()];
      assert.deepEqual([Math.round(t.x - h.x), Math.round(t.y - h.y), Math.round(t.width)], [0, 24, 256]);
      await page.screenshot({ path: `/tmp/sv-e2e-help-hint-${language}.png` });
      // A click closes what hovering opened, a second opens it again.
      await hint.click();
      assert.equal(await hint.getAttribute('aria-expanded'), 'false');
      await hint.click();
      // Into the tooltip and out: it stays, then closes after its delay.
      await tooltip.hover();
      await page.waitForTimeout(250);
      assert.equal(await tooltip.isVisible(), true);
      await page.mouse.move(800, 650);
      await tooltip.waitFor({ state: 'detached', timeout: 1000 });
      await hint.hover();
      await page.getByRole('button', { name: language === 'de' ? 'Mehr erfahren →' : 'Learn more →' }).click();
      await page.waitForSelector('[data-help-page]');
      const state = await focusState(page);
      assert.deepEqual(state, { section: 'help', expanded: ['help-dictionary'], searchFocused: false, query: '' });
      // The sidebar's Help entry then opens Help on its start.
      await page.click('aside button[data-section="recording"]');
      await page.click('aside button[data-section="help"]');
      assert.deepEqual(await focusState(page), { section: 'help', expanded: [], searchFocused: true, query: '' });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe('updates and release notes', () => {
  for (const language of ['en', 'de']) {
    it(`shows what is new once and announces an update in the sidebar (${language})`, async () => {
      const update = { rid: 1, version: '1.16.0', currentVersion: '1.15.8', body: '- Faster', rawJson: { version: '1.16.0' } };
      const { page, context, problems } = await openWindow(env.chrome.browser, env.server.origin, {
        label: 'settings',
        disk: settingsDisk({ 'app-language': language, 'last-seen-version': '1.15.3' }),
        commands: { 'plugin:app|version': '1.15.8', 'plugin:updater|check': update },
      });
      const dialog = page.getByRole('dialog', { name: language === 'de' ? 'Neu in Version 1.15.8' : 'New in version 1.15.8' });
      await dialog.waitFor();
      assert.deepEqual(
        await dialog.locator('h3').allTextContents(),
        language === 'de' ? ['1.15.8 · Frag einfach', '1.15.5 · Hören, sehen, sicher senden'] : ['1.15.8 · Just ask', '1.15.5 · Hear it, see it, send it safely'],
      );
      assert.equal(await page.evaluate(() => document.activeElement?.textContent), language === 'de' ? 'Verstanden' : 'Got it');
      await page.screenshot({ path: `/tmp/sv-e2e-whats-new-${language}.png` });
      await page.keyboard.press('Enter');
      await dialog.waitFor({ state: 'detached' });
      assert.deepEqual(await page.evaluate(() => window.__standIn.disk.get('settings.json')['last-seen-version']), { value: '1.15.8' });

      const notice = page.locator('aside [data-update-notice]');
      assert.equal(await notice.textContent(), language === 'de' ? 'Update verfügbar1.16.0 · jetzt installieren →' : 'Update available1.16.0 · install now →');
      await page.screenshot({ path: `/tmp/sv-e2e-update-notice-${language}.png` });
      await notice.click();
      await page.waitForSelector('[data-section-page="support"]');
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

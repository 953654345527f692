// Browser test harness: serves the built pages on 127.0.0.1, starts Debian's Chromium through
// playwright-core and opens a window's page with the stand-in shell installed before any page script.
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { chromium } from 'playwright-core';

const here = fileURLToPath(new URL('.', import.meta.url));
export const webRoot = resolve(here, '..');
export const distRoot = join(webRoot, 'dist');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

/** Serves dist/ as the shell does: unknown paths get index.html. */
export async function serveDist() {
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    let path = decodeURIComponent(url.pathname);
    if (path === '/' || path === '') path = '/index.html';
    let file = normalize(join(distRoot, path));
    if (!file.startsWith(distRoot + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
    } catch {
      file = join(distRoot, 'index.html');
    }
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(ok)) };
}

let standInSource;

/** The stand-in shell as one classic script that defines SottovoxStandIn. */
async function standInScript() {
  if (!standInSource) {
    const out = await build({
      entryPoints: [join(webRoot, 'shell/testing/standInShell.ts')],
      bundle: true,
      format: 'iife',
      globalName: 'SottovoxStandIn',
      write: false,
      target: 'chrome102',
      logLevel: 'silent',
    });
    standInSource = out.outputFiles[0].text;
  }
  return standInSource;
}

// Harmless answers for the program's own commands, so the pages can start as in the real program.
const DEFAULT_COMMANDS = {
  is_store_package: false,
  secret_get: null,
  secret_set: null,
  secret_delete: null,
  foreground_app: null,
  open_apps: [],
  update_hotkey: null,
  update_feature_shortcut: null,
  modifiers_held: false,
  position_overlay: 'bottom',
  expand_overlay: null,
  collapse_overlay: null,
  begin_overlay_placement: null,
  end_overlay_placement: [0, 0],
  show_answer_window: null,
  open_settings_window: null,
  type_text: 'type',
};

/** Debian's Chromium, headless; `extraArgs` adds switches (e.g. a fake microphone) to the usual ones. */
export async function launchBrowser({ extraArgs = [] } = {}) {
  // playwright-core refuses a --user-data-dir argument for launch(); it hands Chromium a fresh
  // temporary profile of its own instead, and removes it on close.
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  });
  return {
    browser,
    async close() {
      await browser.close();
    },
  };
}

/**
 * Opens the page as the window with this label sees it. label undefined opens it as outside the
 * shell (no bridge globals at all). Collects console errors and uncaught page errors. `prepare`
 * runs on the page before it loads.
 */
export async function openWindow(browser, origin, { label, locale = 'en-US', disk = {}, commands = {}, prepare } = {}) {
  const context = await browser.newContext({ locale, viewport: { width: 900, height: 700 } });
  context.setDefaultTimeout(10_000);
  const page = await context.newPage();
  const problems = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.push(`console: ${msg.text()}`);
  });
  page.on('pageerror', (err) => problems.push(`pageerror: ${err.message}`));
  if (label !== undefined) {
    const setup = `
      window.__standIn = SottovoxStandIn.createStandInHub(${JSON.stringify({ disk })});
      const answers = ${JSON.stringify({ ...DEFAULT_COMMANDS, ...commands })};
      for (const name of Object.keys(answers)) window.__standIn.handle(name, () => answers[name]);
      window.__standInWindow = window.__standIn.attach(window, ${JSON.stringify(label)});
    `;
    await page.addInitScript({ content: `${await standInScript()}\n${setup}` });
  }
  // The test's own set-up of the page before it loads (e.g. answers to the page's requests).
  if (prepare) await prepare(page);
  await page.goto(`${origin}/index.html`);
  return { page, context, problems };
}

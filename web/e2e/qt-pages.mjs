// Loads every window's page in the real program's Qt WebEngine (Chromium 102) and fails on any
// console error, uncaught error, unhandled rejection or last-resort panel. Debian's Chromium is far
// newer than the program's engine, so this is the check that the built pages really run there.
//
//   node e2e/qt-pages.mjs PROGRAM [--settle-ms N]
//
// Run it inside a desktop session (scripts/with-session.sh): it starts PROGRAM with the DevTools
// protocol on a free loopback port, reaches each page through its own DevTools websocket (a plain
// CDP client; Playwright's connectOverCDP does not work with Qt WebEngine), reloads it with the
// listeners attached, and ends the program.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { createRequire } from 'node:module';

const PAGES = { main: 'overlay', settings: 'settings', answer: 'answer' };

function parseArgs(argv) {
  const args = { program: undefined, settleMs: 3000, startMs: 45_000 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--settle-ms') args.settleMs = Number(argv[++i]);
    else if (argv[i] === '--start-ms') args.startMs = Number(argv[++i]);
    else args.program = argv[i];
  }
  if (!args.program) {
    console.error('usage: node e2e/qt-pages.mjs PROGRAM [--settle-ms N] [--start-ms N]');
    process.exit(2);
  }
  return args;
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.on('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// Node 22 has a global WebSocket; on Node 20 use the client that playwright-core carries.
function openSocket(url) {
  if (typeof WebSocket === 'function') {
    const ws = new WebSocket(url);
    return new Promise((ok, fail) => {
      ws.addEventListener('open', () =>
        ok({ send: (t) => ws.send(t), onMessage: (fn) => ws.addEventListener('message', (e) => fn(String(e.data))), close: () => ws.close() }),
      );
      ws.addEventListener('error', () => fail(new Error(`cannot reach ${url}`)));
    });
  }
  const { ws: WS } = createRequire(import.meta.url)('playwright-core/lib/utilsBundle');
  const ws = new WS(url, { perMessageDeflate: false });
  return new Promise((ok, fail) => {
    ws.on('open', () => ok({ send: (t) => ws.send(t), onMessage: (fn) => ws.on('message', (d) => fn(String(d))), close: () => ws.close() }));
    ws.on('error', fail);
  });
}

async function cdp(url) {
  const socket = await openSocket(url);
  let nextId = 1;
  const waiting = new Map();
  const handlers = [];
  socket.onMessage((text) => {
    const msg = JSON.parse(text);
    if (msg.id !== undefined) {
      const w = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (!w) return;
      if (msg.error) w.fail(new Error(`${msg.error.message}`));
      else w.ok(msg.result);
    } else {
      for (const h of handlers) h(msg.method, msg.params);
    }
  });
  return {
    send(method, params = {}) {
      const id = nextId++;
      socket.send(JSON.stringify({ id, method, params }));
      return new Promise((ok, fail) => waiting.set(id, { ok, fail }));
    },
    on: (fn) => handlers.push(fn),
    close: () => socket.close(),
  };
}

async function evaluate(client, expression) {
  const r = await client.send('Runtime.evaluate', { expression, returnByValue: true });
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
  return r.result.value;
}

// What the page shows besides its own root: the last-resort panels and the router's error texts.
const PAGE_STATE = `(() => ({
  label: window.__SOTTOVOX__ && window.__SOTTOVOX__.label,
  page: (document.querySelector('[data-page]') || {}).dataset?.page ?? null,
  panels: [...document.body.children].filter((el) => el.id !== 'root').map((el) => el.textContent),
  root: (document.getElementById('root') || {}).textContent ?? '',
}))()`;

function describeConsole(method, params) {
  if (method === 'Runtime.exceptionThrown') {
    const d = params.exceptionDetails;
    const what = d.exception?.description ?? (d.exception && 'value' in d.exception ? JSON.stringify(d.exception.value) : undefined);
    return `exception: ${d.text}${what ? ` ${what}` : ''} (${d.url ?? ''}:${d.lineNumber ?? ''})`;
  }
  if (method === 'Runtime.consoleAPICalled' && (params.type === 'error' || params.type === 'assert')) {
    return `console.${params.type}: ${params.args.map((a) => a.value ?? a.description ?? '').join(' ')}`;
  }
  if (method === 'Log.entryAdded' && params.entry.level === 'error') {
    return `log: ${params.entry.text} ${params.entry.url ?? ''}`;
  }
  return undefined;
}

async function checkPage(target, settleMs) {
  const client = await cdp(target.webSocketDebuggerUrl);
  const problems = [];
  client.on((method, params) => {
    const line = describeConsole(method, params);
    if (line) problems.push(line);
  });
  try {
    const before = await evaluate(client, PAGE_STATE);
    for (const p of before.panels) problems.push(`panel before reload: ${p}`);
    await client.send('Runtime.enable');
    await client.send('Log.enable');
    await client.send('Page.enable');
    const loaded = new Promise((ok) => client.on((m) => m === 'Page.loadEventFired' && ok()));
    await client.send('Page.reload', { ignoreCache: true });
    await Promise.race([loaded, sleep(15_000)]);
    await sleep(settleMs);
    const after = await evaluate(client, PAGE_STATE);
    for (const p of after.panels) problems.push(`panel: ${p}`);
    const expected = PAGES[after.label];
    if (!expected) problems.push(`unknown window label ${JSON.stringify(after.label)}`);
    else if (after.page !== expected) problems.push(`label ${after.label} shows ${after.page ?? 'no page'}: ${after.root.slice(0, 200)}`);
    return { label: after.label ?? before.label, problems };
  } finally {
    client.close();
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const port = await freePort();
  const env = { ...process.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` };
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  const program = spawn(args.program, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  program.stdout.on('data', (d) => (output += d));
  program.stderr.on('data', (d) => (output += d));
  let exited = false;
  program.on('exit', () => (exited = true));

  let failed = false;
  try {
    let targets = [];
    const deadline = Date.now() + args.startMs;
    while (Date.now() < deadline && !exited) {
      try {
        const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
        targets = list.filter((t) => t.type === 'page');
        if (targets.length >= 3) break;
      } catch {
        // not listening yet
      }
      await sleep(250);
    }
    if (targets.length < 3) throw new Error(`expected three pages, found ${targets.length}${exited ? ' (the program ended)' : ''}`);
    // Give the pages their start-up before looking.
    await sleep(args.settleMs);
    const seen = new Set();
    for (const target of targets) {
      const { label, problems } = await checkPage(target, args.settleMs);
      seen.add(label);
      if (problems.length) {
        failed = true;
        console.error(`FAIL ${label}:\n  ${problems.join('\n  ')}`);
      } else {
        console.log(`ok ${label}: ${PAGES[label]} page, no errors`);
      }
    }
    for (const label of Object.keys(PAGES)) {
      if (!seen.has(label)) {
        failed = true;
        console.error(`FAIL: no page for the window ${label}`);
      }
    }
  } catch (error) {
    failed = true;
    console.error(`FAIL: ${error.message}`);
  } finally {
    program.kill('SIGTERM');
    await Promise.race([new Promise((ok) => program.on('exit', ok)), sleep(3000)]);
    if (!exited) program.kill('SIGKILL');
  }
  if (failed) {
    console.error('--- program output ---');
    console.error(output.slice(-4000));
    process.exit(1);
  }
}

await main();

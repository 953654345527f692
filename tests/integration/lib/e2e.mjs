// What the end-to-end tests of a dictation need around the real program: speech made with
// espeak-ng for Chromium's fake microphone, the mock provider server on the test build's origin,
// keys in the session's keyring, settings written before start, a text window in front, and a
// probe in the overlay page that sees its bridge traffic, its audio context and its level.
import { spawn, execFile } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { BIN, Program, sleep, waitFor } from './program.mjs';
import { info, tool, windowIdsOf } from './x11.mjs';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../..');

export const IDENTIFIER = 'com.kelvara.sottovox';
export const SESSION = process.env.SV_SESSION_DIR;
export const CONFIG = path.join(process.env.XDG_CONFIG_HOME ?? '', IDENTIFIER);
export const DATA = path.join(process.env.XDG_DATA_HOME ?? '', IDENTIFIER);
export const SETTINGS_FILE = path.join(CONFIG, 'settings.json');

// ---- Speech -------------------------------------------------------------------------------

/**
 * Speech for the fake microphone, made with espeak-ng into the session folder, with `leadMs` of
 * silence before it (the capture device loops the file, so the silence also separates the repeats).
 */
export async function speechWav(name, text, { leadMs = 400, voice = 'en-us' } = {}) {
  const speech = path.join(SESSION, `${name}.speech.wav`);
  const file = path.join(SESSION, `${name}.wav`);
  await run('espeak-ng', ['-v', voice, '-s', '150', '-w', speech, text]);
  await run('sox', [speech, file, 'pad', String(leadMs / 1000), '0.3']);
  return file;
}

/** A WAV file of silence only: the fake microphone then hears nothing. */
export async function silenceWav(name, seconds = 3) {
  const file = path.join(SESSION, `${name}.wav`);
  await run('sox', ['-n', '-r', '22050', '-c', '1', '-b', '16', file, 'trim', '0', String(seconds)]);
  return file;
}

// ---- The mock provider server ---------------------------------------------------------------

const origin = process.env.SV_TEST_SERVICE_ORIGIN ?? 'http://127.0.0.1:47810';

/**
 * The mock provider server on the test build's fixed port. Another session may hold the port for
 * a while (its own end-to-end test); the start waits for it, up to `waitMs`.
 */
export async function startMock({ waitMs = 240000 } = {}) {
  const { startMockProvider } = await import(path.join(repo, 'web/mock-provider/server.mjs'));
  const port = Number(new URL(origin).port);
  const deadline = Date.now() + waitMs;
  let waiting = false;
  for (;;) {
    try {
      const mock = await startMockProvider({ port, lifetimeMs: 10 * 60 * 1000 }); // no longer than a test may run
      const control = async (route, body) => {
        const response = await fetch(`${mock.origin}/__mock/${route}`, {
          method: body === undefined ? 'GET' : 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: body === undefined ? undefined : JSON.stringify(body),
        });
        return response.json();
      };
      return {
        ...mock,
        /** Queues exact answers, e.g. {path: '/audio/transcriptions', json: {text}}. */
        script: (answers) => control('script', { answers }),
        reset: () => control('reset', {}),
        /** The requests seen of one route ("transcription", "chat", ...). */
        seen: (route) => mock.requests.filter((r) => r.route === route),
      };
    } catch (error) {
      if (error.code !== 'EADDRINUSE' || Date.now() > deadline) throw error;
      if (!waiting) console.error(`# port ${port} is in use (another session's mock server?); waiting for it`);
      waiting = true;
      await sleep(1000);
    }
  }
}

// ---- Keys and settings ----------------------------------------------------------------------

/** Stores a provider's key in the session's keyring, where the program reads it. */
export async function storeKey(provider, key) {
  await new Promise((resolve, reject) => {
    const child = spawn('secret-tool', ['store', '--label=Sottovox test key', 'service', 'Sottovox', 'username', `${provider}-api-key`]);
    let errors = '';
    child.stderr.on('data', (d) => (errors += d));
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`secret-tool store failed: ${errors}`))));
    child.stdin.end(key);
  });
}

/** The program's version, as its build names it. */
export const PROGRAM_VERSION = /project\(Sottovox VERSION ([\d.]+)/.exec(fs.readFileSync(path.join(repo, 'CMakeLists.txt'), 'utf8'))[1];

/**
 * Writes settings.json as the pages store it (each value wrapped); only before the program starts.
 * Unless `values` names a "last-seen-version" (undefined leaves it out), the user has seen the
 * running version's notes, so no what's-new dialog lies over the settings window.
 */
export function writeSettings(values) {
  fs.mkdirSync(CONFIG, { recursive: true });
  const all = Object.entries({ 'last-seen-version': PROGRAM_VERSION, ...values }).filter(([, value]) => value !== undefined);
  const wrapped = Object.fromEntries(all.map(([key, value]) => [key, { value }]));
  fs.writeFileSync(SETTINGS_FILE, JSON.stringify(wrapped, null, 2));
}

export function readSetting(key) {
  if (!fs.existsSync(SETTINGS_FILE)) return undefined;
  return JSON.parse(fs.readFileSync(SETTINGS_FILE, 'utf8'))[key]?.value;
}

export const history = () => readSetting('dictation-history') ?? [];

/** The recording files in the local data folder. */
export function recordingFiles() {
  if (!fs.existsSync(DATA)) return [];
  return fs.readdirSync(DATA).filter((name) => /^audio-\d+\.webm$/.test(name)).sort();
}

// A WebM file starts with the EBML header element, whose document type is "webm".
export function looksLikeWebm(bytes) {
  return (
    bytes.length > 4 &&
    bytes[0] === 0x1a && bytes[1] === 0x45 && bytes[2] === 0xdf && bytes[3] === 0xa3 &&
    bytes.subarray(0, 64).includes(Buffer.from('webm'))
  );
}

// ---- The program ----------------------------------------------------------------------------

/**
 * The program with Chromium's fake microphone fed `wav`. With `fakeUi` false the engine shows no
 * fake permission prompt, so only the program's own microphone grant can let the page record.
 */
export function startWithMicrophone(wav, { fakeUi = true, env = {} } = {}) {
  // A missing program fails here at once, not after the waits for its windows.
  fs.accessSync(BIN, fs.constants.X_OK);
  const flags = ['--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${wav}`];
  if (fakeUi) flags.push('--use-fake-ui-for-media-stream');
  return Program.start({ env: { QTWEBENGINE_CHROMIUM_FLAGS: flags.join(' '), ...env } });
}

/**
 * Page script text that calls the probe's `instrument(win)` for the page's window now and for
 * each frame's window when the page first reaches it (the overlay opens a recording's microphone
 * in a frame of its own).
 */
export const EACH_WINDOW = `instrument(window);
  const frameWindow = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentWindow');
  Object.defineProperty(HTMLIFrameElement.prototype, 'contentWindow', {
    configurable: true,
    get() {
      const win = frameWindow.get.call(this);
      instrument(win);
      return win;
    },
  });`;

/**
 * Installs the probe in the overlay page: the commands it invokes and the events it emits (from
 * its channel transport, so the page's own bridge keeps working), its audio contexts and
 * microphone tracks, and the level it reads from its analyser. Wall-clock times (ms) go with each
 * record.
 */
export const OVERLAY_PROBE = `(() => {
  if (window.__e2e) return true;
  const now = () => performance.timeOrigin + performance.now();
  const probe = (window.__e2e = { sent: [], received: [], contexts: [], tracks: [], made: [], levels: [], fetches: [], statuses: [], answers: [] });
  // Every status text the overlay shows, as it changes.
  const status = () => document.querySelector('[data-overlay="status"]')?.textContent ?? null;
  let last = status();
  new MutationObserver(() => {
    const text = status();
    if (text !== last) { last = text; probe.statuses.push({ at: now(), text }); }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  const t = qt.webChannelTransport;
  const send = t.send.bind(t);
  t.send = (data) => {
    try {
      const message = typeof data === 'string' ? JSON.parse(data) : data;
      if (message && message.method !== undefined && Array.isArray(message.args) && typeof message.args[1] === 'string') {
        probe.sent.push({ at: now(), id: message.args[0], name: message.args[1], args: message.args[2] });
      }
    } catch {}
    return send(data);
  };
  const own = t.onmessage;
  t.onmessage = (m) => {
    try {
      const message = typeof m.data === 'string' ? JSON.parse(m.data) : m.data;
      if (message && Array.isArray(message.args) && typeof message.args[0] === 'string') {
        probe.received.push({ at: now(), name: message.args[0], payload: message.args[1] });
      } else if (message && Array.isArray(message.args) && typeof message.args[0] === 'number') {
        probe.answers.push({ at: now(), id: message.args[0] }); // a command's answer
      }
    } catch {}
    return own && own.call(t, m);
  };
  // Audio contexts, microphone tracks and analyser levels, of the page and of the frames it makes
  // for a recording's microphone (instrumented when the page first reaches a frame's window).
  const instrument = (win) => {
    if (!win || win.__e2eInstrumented) return;
    win.__e2eInstrumented = true;
    win.AudioContext = new Proxy(win.AudioContext, {
      construct(target, args) {
        const context = Reflect.construct(target, args);
        probe.contexts.push(context);
        probe.made.push(['audio context', win === window ? 'page' : 'frame']);
        return context;
      },
    });
    const devices = win.navigator.mediaDevices;
    if (devices) {
      const open = devices.getUserMedia.bind(devices);
      devices.getUserMedia = async (constraints) => {
        const stream = await open(constraints);
        probe.tracks.push(...stream.getTracks());
        probe.made.push(['microphone', win === window ? 'page' : 'frame']);
        return stream;
      };
    }
    const read = win.AnalyserNode.prototype.getByteTimeDomainData;
    win.AnalyserNode.prototype.getByteTimeDomainData = function (target) {
      read.call(this, target);
      let peak = 0;
      for (const v of target) peak = Math.max(peak, Math.abs(v - 128) / 128);
      probe.levels.push({ at: now(), peak });
      if (probe.levels.length > 5000) probe.levels.splice(0, 1000);
    };
  };
  ${EACH_WINDOW}
  // Time spent waiting for the mock services, so that a benchmark can leave it out.
  const fetch0 = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const started = now();
    try { return await fetch0(input, init); }
    finally { probe.fetches.push({ url: String(input && input.url ? input.url : input), started, ended: now() }); }
  };
  return true;
})()`;

/** The program's pages with the overlay probe in place. */
export async function probedPages(program) {
  const pages = await program.pages();
  // Once the page's own bridge has the transport: a receiver put in before would be replaced.
  await waitFor('the overlay page connected', () =>
    pages.main.client.evaluate("!!(window.qt && qt.webChannelTransport && typeof qt.webChannelTransport.onmessage === 'function')"),
  );
  await pages.main.client.evaluate(OVERLAY_PROBE);
  return pages;
}

/** The commands the overlay page invoked with that name, their arguments parsed. */
export async function invoked(page, name) {
  const sent = await page.client.evaluate(`window.__e2e.sent.filter((s) => s.name === ${JSON.stringify(name)})`);
  return sent.map((s) => ({ at: s.at, args: s.args ? JSON.parse(s.args) : {} }));
}

/** The status texts the overlay showed since the probe was installed (or since `mark`). */
export async function statuses(page, since = 0) {
  const all = await page.client.evaluate('window.__e2e.statuses');
  return all.filter((s) => s.at >= since).map((s) => s.text);
}

/** The page's wall clock now, to mark where a step begins. */
export const pageNow = (page) => page.client.evaluate('performance.timeOrigin + performance.now()');

/** The whole text of a page as it is in the document (not as styled). */
export const pageText = (page) => page.client.evaluate('document.body.textContent');

// ---- The mouse ----------------------------------------------------------------------------

/** Clicks the middle of the element that `selector` finds in a page, with the real mouse. */
export async function clickElement(page, windowId, selector) {
  const rect = await waitFor(`${selector} on the page`, () =>
    page.client.evaluate(`(() => {
      const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect();
      return r && r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
    })()`),
  );
  const at = await info(windowId);
  await tool('xdotool', ['mousemove', String(Math.round(at.x + rect.x)), String(Math.round(at.y + rect.y))]);
  await sleep(150);
  await tool('xdotool', ['click', '1']);
}

/** The tray menu's items from the top: "Last answer", "Settings", "Quit". */
const trayItems = ['Last answer', 'Settings', 'Quit'];

/**
 * Chooses an item of the tray icon's menu in the desktop's tray host, with the real mouse. `windows`
 * (the program's windows by label) is needed while "settings" is hidden.
 */
export async function chooseTrayItem(program, item, windows) {
  const own = new Set(Object.values(windows ?? (await program.windows())));
  const mapped = async () => {
    const result = [];
    for (const id of await windowIdsOf(program.pid)) {
      const g = await info(id).catch(() => null);
      if (g && g.mapState === 'IsViewable' && !own.has(id)) result.push({ id, ...g });
    }
    return result;
  };
  const icon = await waitFor('the tray icon in trayer', async () =>
    (await mapped()).find((w) => w.width <= 64 && w.height <= 64 && w.y < 64),
  );
  await tool('xdotool', ['mousemove', String(icon.x + icon.width / 2), String(icon.y + icon.height / 2)]);
  await sleep(200);
  await tool('xdotool', ['click', '3']);
  const menu = await waitFor('the tray menu', async () => (await mapped()).find((w) => w.id !== icon.id && w.height > 40));
  const row = menu.height / trayItems.length;
  const y = menu.y + Math.round(row * (trayItems.indexOf(item) + 0.5));
  await tool('xdotool', ['mousemove', String(menu.x + Math.round(menu.width / 2)), String(y)]);
  await sleep(300);
  await tool('xdotool', ['click', '1']);
}

// ---- Keys -----------------------------------------------------------------------------------

export const keyDown = (key) => tool('xdotool', ['keydown', key]);
export const keyUp = (key) => tool('xdotool', ['keyup', key]);
export async function releaseAllKeys() {
  await tool('xdotool', ['keyup', 'F8', 'Escape']).catch(() => {});
}

// ---- The text window ------------------------------------------------------------------------

/** The test's own text window: what it was typed, and whether it has the focus. */
export class TextWindow {
  static async start(title = 'Sottovox test window') {
    const toolPath = process.env.SV_TEST_WINDOW_TOOL ?? path.join(repo, 'build-e2e/tests/test_window');
    const child = spawn(toolPath, [title], { stdio: ['pipe', 'pipe', 'inherit'] });
    const window = new TextWindow(child);
    window.id = await waitFor('the test window', () => window.idSeen, { timeoutMs: 10000 });
    return window;
  }

  constructor(child) {
    this.child = child;
    this.all = '';
    this.base = 0;
    this.focused = false;
    this.idSeen = 0;
    let buffer = '';
    child.stdout.on('data', (data) => {
      buffer += data;
      let end;
      while ((end = buffer.indexOf('\n')) !== -1) {
        const [kind, value = ''] = buffer.slice(0, end).split(' ');
        buffer = buffer.slice(end + 1);
        if (kind === 'window') this.idSeen = Number(value);
        else if (kind === 'text') this.all = Buffer.from(value, 'hex').toString('utf8');
        else if (kind === 'focus') this.focused = value === '1';
      }
    });
  }

  /** Brings the window to the front with the keyboard focus. */
  async activate() {
    // The program may still bring its settings window forward while it starts: ask again until
    // the focus stays here.
    await waitFor(
      'the test window to have the focus',
      async () => {
        if (!this.focused) await tool('xdotool', ['windowactivate', '--sync', String(this.id)]).catch(() => {});
        await sleep(300);
        return this.focused;
      },
      { timeoutMs: 15000 },
    );
  }

  /** The text typed since the last `clear`. */
  get text() {
    return this.all.slice(this.base);
  }

  waitForText(what, predicate, timeoutMs = 30000) {
    return waitFor(what, () => (predicate(this.text) ? this.text : null), { timeoutMs });
  }

  clear() {
    this.base = this.all.length;
  }

  close() {
    this.child.stdin.end();
    this.child.kill();
  }
}

export { sleep, waitFor };

// ---- One session of the program for a test file -------------------------------------------

/** A successful chat completion whose answer is `content`, for the mock's script. */
export const chatAnswer = (content) => ({
  path: '/chat/completions',
  json: { id: 'mock', object: 'chat.completion', choices: [{ index: 0, message: { role: 'assistant', content }, finish_reason: 'stop' }] },
});

/** A transcript for the mock's script. */
export const transcriptAnswer = (text) => ({ path: '/audio/transcriptions', json: { text } });

export const mapState = async (id) => (await info(id)).mapState;

/**
 * Registers before/after hooks that run the program for the enclosing describe: the mock server,
 * a groq key, `settings` written before start, the fake microphone fed `speech`, the overlay probe
 * and the test's text window in front. The returned object fills in once the hooks ran.
 */
let sessions = 0;

export function programSession({ speech, fakeUi = true, settings } = {}) {
  const session = {};
  const name = `speech-${++sessions}`;
  before(async () => {
    session.mock = await startMock();
    await storeKey('groq', 'mock-key');
    if (settings) writeSettings(settings);
    const wav = await speechWav(name, speech);
    session.program = await startWithMicrophone(wav, { fakeUi });
    session.windows = await session.program.windows();
    session.pages = await probedPages(session.program);
    session.main = session.pages.main;
    session.text = await TextWindow.start();
    await session.text.activate();
  });
  // A clean start for one case: no requests seen, the given mock answers queued, nothing typed
  // yet. Answers the page time from which the case's records count.
  session.fresh = async (...answers) => {
    await session.mock.reset();
    if (answers.length > 0) await session.mock.script(answers);
    session.text.clear();
    return pageNow(session.main);
  };
  after(async () => {
    // The mock's port is shared with other sessions: it is given back whatever else fails here.
    try {
      await releaseAllKeys();
      session.text?.close();
      // A program that never started (its executable missing or being rebuilt) never reports an
      // exit: its end is not waited for without limit.
      if (session.program) await Promise.race([session.program.kill(), sleep(20000)]);
    } finally {
      await session.mock?.stop();
    }
  });
  return session;
}

/**
 * Holds the push-to-talk key for `ms` while the test window is in front, then lets it go;
 * `whileHeld` runs once the overlay is on screen.
 */
export async function holdKey(session, ms, whileHeld = async () => {}) {
  await session.text.activate();
  await keyDown('F8');
  await waitFor('the overlay on screen', async () => (await mapState(session.windows.main)) === 'IsViewable');
  await whileHeld();
  await sleep(ms);
  await keyUp('F8');
}

// Part of bench/engine_floor.sh: runs the program and the engine floor alternately in the private
// session and prints their figures, the floor's and the ratios.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { CdpClient, listTargets } from '../tests/integration/lib/cdp.mjs';
import { freePort } from '../tests/integration/lib/program.mjs';
import { processKind, processMemory, processTree, treeCpuTicks } from './process_tree.mjs';

const PROGRAM = process.env.SOTTOVOX_BIN;
const FLOOR = process.env.SV_FLOOR_BIN;
const RUNS = Number(process.env.RUNS ?? 3);
const RECORD_SECONDS = Number(process.env.RECORD_SECONDS ?? 30);
const IDLE_SECONDS = Number(process.env.IDLE_SECONDS ?? 10);
const SETTLE_MS = 8000;
const SESSION = process.env.SV_SESSION_DIR;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

const tree = processTree;
const cpuTicks = treeCpuTicks;

const DETAIL = process.env.SV_BENCH_DETAIL === '1';

// PSS and USS of all processes of the tree, MiB.
function memoryMiB(pid, what) {
  const all = processMemory(pid);
  if (DETAIL) console.error(`# ${what} PSS by process (MiB): ${all.map((p) => `${p.kind} ${p.pss.toFixed(0)}`).join(', ')}`);
  return { pss: all.reduce((t, p) => t + p.pss, 0), uss: all.reduce((t, p) => t + p.uss, 0) };
}

/** Ticks per thread of the tree, keyed "process type/thread name/tid". */
function threadTicks(pid) {
  const ticks = new Map();
  for (const p of tree(pid)) {
    try {
      const type = processKind(p).split(' ')[0];
      for (const t of readdirSync(`/proc/${p}/task`)) {
        const stat = readFileSync(`/proc/${p}/task/${t}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        ticks.set(`${type}[${p}]/${name}`, (ticks.get(`${type}[${p}]/${name}`) ?? 0) + Number(fields[11]) + Number(fields[12]));
      }
    } catch {}
  }
  return ticks;
}

/** CPU of the tree over `seconds`, in % of one core; with SV_BENCH_DETAIL=1 the busiest threads too. */
async function cpuPercent(pid, seconds, what = '') {
  const before = cpuTicks(pid);
  const threadsBefore = DETAIL ? threadTicks(pid) : null;
  await sleep(seconds * 1000);
  const percent = ((cpuTicks(pid) - before) / hz / seconds) * 100;
  if (DETAIL) {
    const after = threadTicks(pid);
    const busy = [...after]
      .map(([k, v]) => [k, ((v - (threadsBefore.get(k) ?? 0)) / hz / seconds) * 100])
      .filter(([, v]) => v >= 1)
      .sort((a, b) => b[1] - a[1])
      .map(([k, v]) => `${k} ${v.toFixed(1)}`);
    console.error(`# ${what} CPU by thread (%): ${busy.join(', ')}`);
  }
  return percent;
}

class Run {
  static async start(bin, args, env) {
    const port = await freePort();
    const launched = Date.now();
    const child = spawn(bin, args, {
      env: { ...process.env, ...env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    return new Run(child, port, launched);
  }

  constructor(child, port, launched) {
    this.child = child;
    this.port = port;
    this.launched = launched;
    this.output = '';
    this.clients = [];
    child.stdout.on('data', (d) => (this.output += d));
    child.stderr.on('data', (d) => (this.output += d));
    this.exited = new Promise((resolve) => child.on('exit', resolve));
  }

  /** Waits for three (or `count`) pages with their load events done; answers launch -> the last one, ms. */
  async loaded(count = 3) {
    const deadline = Date.now() + 60000;
    while (Date.now() < deadline) {
      await sleep(50);
      let targets;
      try {
        targets = await listTargets(this.port);
      } catch {
        continue;
      }
      if (targets.length < count) continue;
      for (const t of targets) {
        if (!this.clients.some((c) => c.url === t.webSocketDebuggerUrl)) {
          const client = await CdpClient.connect(t.webSocketDebuggerUrl);
          client.url = t.webSocketDebuggerUrl;
          this.clients.push(client);
        }
      }
      const ends = await Promise.all(
        this.clients.map((c) =>
          c
            .evaluate(`(() => { const n = performance.getEntriesByType('navigation')[0];
              return n && n.loadEventEnd > 0 ? performance.timeOrigin + n.loadEventEnd : 0; })()`)
            .catch(() => 0),
        ),
      );
      if (ends.length >= count && ends.every((e) => e > 0)) return Math.max(...ends) - this.launched;
    }
    throw new Error(`the pages did not load within 60 s\n${this.output}`);
  }

  async page(label) {
    for (const c of this.clients) {
      if ((await c.evaluate('window.__SOTTOVOX__ && window.__SOTTOVOX__.label').catch(() => null)) === label) return c;
    }
    throw new Error(`no page "${label}"`);
  }

  async kill() {
    for (const c of this.clients) c.close();
    this.child.kill('SIGKILL');
    await this.exited;
  }
}

const x = (args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
const settingsWindow = (pid) =>
  x(['search', '--all', '--pid', String(pid)])
    .split('\n')
    .find((w) => w && execFileSync('xprop', ['-id', w, 'WM_WINDOW_ROLE'], { encoding: 'utf8' }).includes('"settings"'));

// ---- The program's state: onboarding done, a key in the keyring, a WAV for the microphone --------
const config = path.join(process.env.XDG_CONFIG_HOME, 'com.kelvara.sottovox');
mkdirSync(config, { recursive: true });
writeFileSync(path.join(config, 'settings.json'), JSON.stringify({ 'has-completed-onboarding': { value: true } }));
execFileSync('secret-tool', ['store', '--label=Sottovox bench key', 'service', 'Sottovox', 'username', 'groq-api-key'], {
  input: 'bench-key',
});
const speech = path.join(SESSION, 'bench.speech.wav');
const wav = path.join(SESSION, 'bench.wav');
execFileSync('espeak-ng', ['-v', 'en-us', '-s', '150', '-w', speech, 'This is a long benchmark dictation, spoken while the overlay draws its level.']);
execFileSync('sox', [speech, wav, 'pad', '0.4', '0.3']);
const micFlags = `--use-fake-device-for-media-stream --use-fake-ui-for-media-stream --use-file-for-fake-audio-capture=${wav}`;

let renderingPath = process.env.SOTTOVOX_RENDERING ?? '';
const floorEnv = () => ({ SOTTOVOX_RENDERING: renderingPath });

async function programStart() {
  const run = await Run.start(PROGRAM, [], {});
  const ms = await run.loaded();
  const line = run.output.match(/^Rendering: .*$/m);
  if (line) {
    renderingPath = line[0].includes('software') ? 'software' : 'opengl';
    programStart.line = line[0];
  }
  await sleep(SETTLE_MS);
  const { pss, uss } = memoryMiB(run.child.pid, 'program');
  // The settings window, shown at start, on the Recording page and focused.
  const settings = await run.page('settings');
  for (let i = 0; i < 50; i++) {
    if (await settings.evaluate(`!!document.querySelector('aside button[data-section="recording"]')`)) break;
    await sleep(200);
  }
  await settings.evaluate(`document.querySelector('aside button[data-section="recording"]').click(), true`);
  const id = settingsWindow(run.child.pid);
  if (id) x(['windowactivate', '--sync', id]);
  await sleep(1500);
  const settingsCpu = await cpuPercent(run.child.pid, IDLE_SECONDS, 'program settings');
  await run.kill();
  return { ms, pss, uss, settingsCpu };
}

async function floorStart() {
  const run = await Run.start(FLOOR, ['pages'], floorEnv());
  const ms = await run.loaded();
  await sleep(SETTLE_MS);
  const { pss, uss } = memoryMiB(run.child.pid, 'floor');
  const settingsCpu = await cpuPercent(run.child.pid, IDLE_SECONDS, 'floor settings');
  await run.kill();
  return { ms, pss, uss, settingsCpu };
}

async function programRecording() {
  const run = await Run.start(PROGRAM, [], { QTWEBENGINE_CHROMIUM_FLAGS: micFlags });
  await run.loaded();
  // The settings window shown at start is closed first, as a user closes it (the program hides it).
  const id = settingsWindow(run.child.pid);
  if (id) {
    x(['windowactivate', '--sync', id]);
    x(['key', '--clearmodifiers', 'alt+F4']);
  }
  await sleep(3000);
  const main = await run.page('main');
  const status = () => main.evaluate(`document.querySelector('[data-overlay="status"]')?.textContent ?? ''`);
  // A tap of the push-to-talk key: a hands-free recording.
  x(['keydown', 'F8']);
  await sleep(150);
  x(['keyup', 'F8']);
  for (let i = 0; i < 100 && !/Hands-free/.test(await status()); i++) await sleep(100);
  if (!/Hands-free/.test(await status())) throw new Error(`no hands-free recording: "${await status()}"\n${run.output}`);
  await sleep(1500);
  const cpu = await cpuPercent(run.child.pid, RECORD_SECONDS, 'program recording');
  x(['key', 'Escape']);
  await sleep(500);
  await run.kill();
  return cpu;
}

async function floorAnimated() {
  const run = await Run.start(FLOOR, ['animated'], floorEnv());
  await run.loaded(1);
  await sleep(3000 + 1500);
  const cpu = await cpuPercent(run.child.pid, RECORD_SECONDS, 'floor animated');
  await run.kill();
  return cpu;
}

const figures = { program: [], floor: [], programRec: [], floorRec: [] };
for (let i = 0; i < RUNS; i++) {
  // Alternating order, so that a change of the machine's load falls on both.
  const pair = [
    async () => figures.program.push(await programStart()),
    async () => figures.floor.push(await floorStart()),
  ];
  const rec = [
    async () => figures.programRec.push(await programRecording()),
    async () => figures.floorRec.push(await floorAnimated()),
  ];
  if (i % 2 === 1) {
    pair.reverse();
    rec.reverse();
  }
  for (const step of [...pair, ...rec]) await step();
  console.error(`# run ${i + 1} of ${RUNS} done (load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')})`);
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const all = (v, digits) => `[${v.map((n) => n.toFixed(digits)).join(', ')}]`;
const row = (what, programValues, floorValues, unit, digits, compare) => {
  const p = median(programValues);
  const f = median(floorValues);
  console.log(
    `${what}: program ${p.toFixed(digits)} ${unit} ${all(programValues, digits)}, floor ${f.toFixed(digits)} ${unit} ${all(floorValues, digits)}, ${compare(p, f)}`,
  );
};
const ratio = (p, f) => (f > 0.05 ? `program / floor ${(p / f).toFixed(2)}` : 'the floor uses no CPU here');
console.log(`${programStart.line ?? 'Rendering: (no line from the program)'}; the floor ran with SOTTOVOX_RENDERING=${renderingPath || '(unset)'}`);
console.log(`medians of ${RUNS} alternating runs`);
row('launch -> three pages loaded', figures.program.map((r) => r.ms), figures.floor.map((r) => r.ms), 'ms', 0, ratio);
const more = (p, f) => `program - floor ${(p - f).toFixed(0)} MiB`;
row('memory at idle (PSS, all processes)', figures.program.map((r) => r.pss), figures.floor.map((r) => r.pss), 'MiB', 0, more);
row('memory at idle (USS, all processes)', figures.program.map((r) => r.uss), figures.floor.map((r) => r.uss), 'MiB', 0, more);
row(`CPU over ${RECORD_SECONDS} s of a hands-free recording (floor: 440x560 canvas animated)`, figures.programRec, figures.floorRec, '%', 1, ratio);
row(`CPU after start, the settings window shown and focused on the Recording page (floor: its static pages), ${IDLE_SECONDS} s`,
  figures.program.map((r) => r.settingsCpu), figures.floor.map((r) => r.settingsCpu), '%', 1, ratio);

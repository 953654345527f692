// Part of bench/history_scale.sh: how a dictation, a setting change and the program's start scale
// with the number of stored history entries. For each size the program starts on a settings.json
// holding that many entries ("history-limit" -1, so none is dropped), runs a few held dictations
// into the test's text window with the mock provider answering, then a series of single setting
// changes (set + save) from the answer page. Sizes alternate within each round, so every size
// sees the same machine load; the empty history of the same run is the floor that the others are
// compared with.
import { covered, pageClockOffset, xtestKey } from './dictation_common.mjs';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import {
  TextWindow,
  chatAnswer,
  pageNow,
  probedPages,
  sleep,
  speechWav,
  startMock,
  startWithMicrophone,
  storeKey,
  waitFor,
  writeSettings,
} from '../tests/integration/lib/e2e.mjs';

const SIZES = (process.env.SV_BENCH_SIZES ?? '0,1000,10000,100000').split(',').map(Number);
const ROUNDS = Number(process.env.SV_BENCH_ROUNDS ?? 3);
const DICTATIONS = Number(process.env.SV_BENCH_DICTATIONS ?? 4);
const CHANGES = Number(process.env.SV_BENCH_CHANGES ?? 15);
const FIXED_WAITS_MS = 200 + 300;
// With SV_BENCH_PROFILE set to a folder: the dictations of each size are also profiled, the
// program's threads with perf (self time per thread and function) and the overlay page with the
// engine's sampling profiler (self time per function); the top entries are printed.
const PROFILE = process.env.SV_BENCH_PROFILE;
const profiles = [];

function startPerf(pid, n) {
  if (!PROFILE) return null;
  fs.mkdirSync(PROFILE, { recursive: true });
  const out = `${PROFILE}/perf-${n}.data`;
  const child = spawn('perf', ['record', '-q', '-F', '1999', '-p', String(pid), '-o', out], { stdio: 'ignore' });
  return { out, stop: () => new Promise((resolve) => { child.once('exit', resolve); child.kill('SIGINT'); }) };
}

async function perfTop(out, limit = 14) {
  const report = await new Promise((resolve) => {
    const child = spawn('perf', ['report', '-i', out, '--stdio', '--no-children', '--sort', 'pid,dso,symbol', '--percent-limit', '0.3'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    child.stdout.on('data', (d) => (text += d));
    child.on('exit', () => resolve(text));
  });
  return report.split('\n').filter((l) => /^\s+\d/.test(l)).slice(0, limit).map((l) => l.trim().replace(/\s+/g, ' '));
}

function pageTop(profile, limit = 12) {
  const self = new Map();
  const interval = (profile.endTime - profile.startTime) / Math.max(1, profile.samples.length) / 1000;
  for (const node of profile.nodes) {
    const f = node.callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
    self.set(name, (self.get(name) ?? 0) + (node.hitCount ?? 0) * interval);
  }
  return [...self].filter(([name]) => !name.startsWith('(idle)') && !name.startsWith('(program)')).sort((a, b) => b[1] - a[1]).slice(0, limit).map(([name, ms]) => `${ms.toFixed(1)} ms ${name}`);
}

// Entries shaped like real ones (about 280 bytes each, as the history page stores them).
function historyOf(n) {
  const now = Date.now();
  const sentence = 'A stored dictation of an ordinary length';
  const list = new Array(n);
  for (let i = 0; i < n; i++) {
    const text = `${sentence} ${i}.`;
    list[i] = { timestamp: now - (i + 1) * 60000, text, rawText: text.toLowerCase(), finalText: text, audioFilename: `audio-${now - i * 60000}.webm` };
  }
  return list;
}

const key = xtestKey();

// CPU time of the program's main (GUI) thread so far, in ms: the first field of its schedstat.
function mainThreadMs(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
  } catch {
    return NaN;
  }
}

// A second channel on the answer page's transport, for store calls of our own; the page's own
// channel keeps its messages.
const STORE_CALLER = `new Promise((resolve) => {
  if (window.__benchStore) return resolve(true);
  const t = qt.webChannelTransport;
  const own = t.onmessage;
  new QWebChannel(t, (channel) => {
    const bridge = channel.objects.bridge;
    const waiting = new Map();
    let next = 800000;
    bridge.answered.connect((id, ok, text) => {
      const w = waiting.get(id);
      if (w) { waiting.delete(id); w({ ok, text }); }
    });
    window.__benchStore = (name, args) => new Promise((done) => {
      const id = next++;
      waiting.set(id, done);
      bridge.invoke(id, name, JSON.stringify(args));
    });
    resolve(true);
  });
  const mine = t.onmessage;
  t.onmessage = (m) => { mine(m); if (own) own(m); };
})`;

const results = new Map(SIZES.map((n) => [n, { start: [], first: [], call: [], text: [], dictMain: [], change: [], changeMain: [], fileBytes: 0 }]));

const mock = await startMock();
await storeKey('groq', 'mock-key');
const wav = await speechWav('bench', 'Hello, this is a benchmark dictation.');
const histories = new Map(SIZES.map((n) => [n, historyOf(n)]));

async function measure(n) {
  const r = results.get(n);
  writeSettings({ 'dictation-history': histories.get(n), 'history-limit': -1, 'has-completed-onboarding': true });
  const launched = Date.now();
  const program = await startWithMicrophone(wav);
  const text = await TextWindow.start(`Sottovox bench window ${n}`);
  let arrived = [];
  text.child.stdout.on('data', () => arrived.push({ at: Date.now(), text: text.text }));
  try {
    await program.windows();
    const pages = await probedPages(program);
    r.start.push(Date.now() - launched);
    const main = pages.main;
    await sleep(1500);
    const offset = await pageClockOffset(main);
    let perf = null;
    for (let i = 0; i < DICTATIONS; i++) {
      if (i === 1 && PROFILE && !profiles.some((p) => p.n === n)) {
        // From the second dictation on: the steady state.
        perf = startPerf(program.pid, n);
        await main.client.send('Profiler.enable');
        await main.client.send('Profiler.setSamplingInterval', { interval: 200 });
        await main.client.send('Profiler.start');
      }
      const expected = `Size ${n} run ${i + 1}.`;
      await mock.reset();
      await mock.script([chatAnswer(expected)]);
      text.clear();
      arrived = [];
      await text.activate();
      const mark = await pageNow(main);
      await key('down');
      await sleep(1200);
      const cpuBefore = mainThreadMs(program.pid);
      const releasedWall = await key('up');
      const released = releasedWall + offset;
      try {
        await text.waitForText(`${expected} typed`, (t) => t === expected, 90000);
      } catch {
        r.lost = (r.lost ?? 0) + 1; // counted and reported: a dictation whose text never came
        console.error(`# ${n} entries: "${expected}" did not arrive within 90 s`);
        continue;
      }
      const seen = arrived.find((a) => a.text === expected);
      const cpuAfter = mainThreadMs(program.pid);
      const run = await main.client.evaluate(`(() => {
        const e = window.__e2e;
        const call = e.sent.find((s) => s.name === 'type_text' && s.at >= ${mark});
        return { call: call ? call.at : null, fetches: e.fetches.filter((f) => f.ended >= ${mark}) };
      })()`);
      const services = covered(run.fetches, released, run.call);
      const toCall = run.call - released - FIXED_WAITS_MS - services;
      // The first dictation after start is reported on its own line: it is the one that reads the
      // history whole when the page has not kept the list from its start-up read.
      if (i === 0) r.first.push(toCall);
      else {
        r.call.push(toCall);
        if (seen) r.text.push(seen.at - releasedWall - FIXED_WAITS_MS - services);
      }
      if (i > 0) r.dictMain.push(cpuAfter - cpuBefore);
      await sleep(600);
    }
    if (perf) {
      const { profile } = await main.client.send('Profiler.stop');
      await perf.stop();
      profiles.push({ n, page: pageTop(profile), native: await perfTop(perf.out) });
    }
    // Single setting changes from the answer page: set one small key, then save, as the settings
    // page does for a switch.
    await pages.answer.client.evaluate(STORE_CALLER);
    for (let i = 0; i < CHANGES; i++) {
      const cpuBefore = mainThreadMs(program.pid);
      const took = await pages.answer.client.evaluate(`(async () => {
        const t0 = performance.now();
        const a = await window.__benchStore('plugin:store|set', { path: 'settings.json', key: 'live-preview', value: { value: ${i % 2 === 0} } });
        const b = await window.__benchStore('plugin:store|save', { path: 'settings.json' });
        if (!a.ok || !b.ok) throw new Error(a.text + ' ' + b.text);
        return performance.now() - t0;
      })()`);
      await sleep(150);
      r.change.push(took);
      r.changeMain.push(mainThreadMs(program.pid) - cpuBefore);
    }
    r.fileBytes = fs.statSync(process.env.XDG_CONFIG_HOME + '/com.kelvara.sottovox/settings.json').size;
  } finally {
    text.close();
    await Promise.race([program.kill(), sleep(20000)]);
  }
}

try {
  for (let round = 0; round < ROUNDS; round++) {
    // Alternate the order, so no size always runs first or last.
    const order = round % 2 === 0 ? SIZES : [...SIZES].reverse();
    for (const n of order) {
      await measure(n).catch((error) => console.error(`# ${n} entries: ${error.message}`));
      console.error(`# round ${round + 1}: ${n} entries done`);
    }
  }
} finally {
  key.close();
  await mock.stop();
}

const median = (v) => {
  const s = v.filter(Number.isFinite).sort((a, b) => a - b);
  return s.length === 0 ? NaN : s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x) => (Number.isFinite(x) ? x.toFixed(1) : '-');
const floor = results.get(SIZES[0]);
const rows = [
  ['key release -> type_text call (less 500 ms waits, mock time), 2nd and later dictations', 'call'],
  ['key release -> text in the test window (same)', 'text'],
  ['key release -> type_text call, first dictation after start', 'first'],
  ['main-thread CPU per dictation (key release -> text), 2nd and later', 'dictMain'],
  ['setting change: set + save, round trip', 'change'],
  ['setting change: main-thread CPU', 'changeMain'],
  ['launch -> three pages loaded', 'start'],
];
console.log(`history entries: ${SIZES.join(', ')}; ${ROUNDS} rounds, ${DICTATIONS} dictations and ${CHANGES} setting changes per start; medians in ms`);
console.log(`floor: the same measure with ${SIZES[0]} entries in the same run; each figure is followed by (+ difference, x ratio)`);
for (const [label, field] of rows) {
  const base = median(floor[field]);
  const cells = SIZES.map((n) => {
    const m = median(results.get(n)[field]);
    return n === SIZES[0] ? `${n}: ${fmt(m)}` : `${n}: ${fmt(m)} (+${fmt(m - base)}, x${fmt(m / base)})`;
  });
  console.log(`${label}\n    ${cells.join(' | ')}`);
}
for (const p of profiles) {
  console.log(`profile with ${p.n} entries, ${DICTATIONS - 1} dictations: overlay page, self time`);
  for (const line of p.page) console.log(`    ${line}`);
  console.log('  program threads (perf, self share of samples: tid, library, function)');
  for (const line of p.native) console.log(`    ${line}`);
}
for (const n of SIZES) if (results.get(n).lost) console.log(`${n} entries: ${results.get(n).lost} dictations whose text never arrived (left out above)`);
console.log(`settings.json after the run: ${SIZES.map((n) => `${n}: ${(results.get(n).fileBytes / 1024).toFixed(0)} KiB`).join(' | ')}`);

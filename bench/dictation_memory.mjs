// Part of bench/dictation_memory.sh: the memory a run of dictations leaves behind. The program
// (test build, fake microphone, mock provider) takes N held dictations into the test's text
// window; the PSS of its own process, of the overlay page's renderer and of all its processes is
// read after the first dictation, every SV_BENCH_EVERY dictations, after the last, after an idle
// wait and after a forced garbage collection in the page. The engine floor (bench/floor, a minimal
// Qt WebEngine program) then runs the same number of bare media cycles in its page, with the same
// hold and gap: microphone, an analyser on an audio context and two recorders, made and released
// as the program makes and releases them, as the engine's own cost of what a dictation opens.
import { execFileSync, spawn } from 'node:child_process';
import { xtestKey } from './dictation_common.mjs';
import { cpuTicks, processMemory } from './process_tree.mjs';
import { CdpClient, listTargets } from '../tests/integration/lib/cdp.mjs';
import { Program, freePort } from '../tests/integration/lib/program.mjs';
import {
  EACH_WINDOW,
  TextWindow,
  chatAnswer,
  sleep,
  speechWav,
  startMock,
  startWithMicrophone,
  storeKey,
  waitFor,
  writeSettings,
} from '../tests/integration/lib/e2e.mjs';

const N = Number(process.env.SV_BENCH_DICTATIONS ?? 100);
const EVERY = Number(process.env.SV_BENCH_EVERY ?? 20);
const IDLE_S = Number(process.env.SV_BENCH_IDLE_S ?? 40);
const HOLD_MS = Number(process.env.SV_BENCH_HOLD_MS ?? 1000);
const GAP_MS = Number(process.env.SV_BENCH_GAP_MS ?? 1300);
const FLOOR = process.env.SV_FLOOR_BIN;

// Counts of the page's live media objects, without keeping any of them alive: audio contexts not
// closed, recorders not inactive, microphone tracks not ended, frames in the page, and how many
// audio contexts were made; in the page and in the frames it makes for a recording's microphone.
const MEDIA_PROBE = `(() => {
  if (window.__memoryProbe) return true;
  const made = { contexts: [], recorders: [], tracks: [] };
  const counted = (Class, list) => new Proxy(Class, {
    construct(target, args) {
      const object = Reflect.construct(target, args);
      list.push(new WeakRef(object));
      return object;
    },
  });
  const instrument = (win) => {
    if (!win || win.__memoryProbed) return;
    win.__memoryProbed = true;
    win.AudioContext = counted(win.AudioContext, made.contexts);
    win.MediaRecorder = counted(win.MediaRecorder, made.recorders);
    const devices = win.navigator.mediaDevices;
    if (!devices) return;
    const open = devices.getUserMedia.bind(devices);
    devices.getUserMedia = async (constraints) => {
      const stream = await open(constraints);
      for (const track of stream.getTracks()) made.tracks.push(new WeakRef(track));
      return stream;
    };
  };
  ${EACH_WINDOW}
  const live = (list, alive) => list.map((r) => r.deref()).filter((x) => x && alive(x)).length;
  window.__memoryProbe = () => ({
    made: made.contexts.length,
    contexts: live(made.contexts, (c) => c.state !== 'closed'),
    recorders: live(made.recorders, (r) => r.state !== 'inactive'),
    tracks: live(made.tracks, (t) => t.readyState !== 'ended'),
    frames: document.querySelectorAll('iframe').length,
  });
  return true;
})()`;

// One bare media cycle in the floor's page, made and released as the program does it: the
// microphone (no echo cancellation) and an audio context with an analyser in a frame of their own,
// two recorders on the microphone, held HOLD_MS, then all stopped, closed and the frame removed.
const FLOOR_CYCLE = `(async () => {
  const frame = document.createElement('iframe');
  frame.hidden = true;
  document.body.appendChild(frame);
  const view = frame.contentWindow;
  const stream = await view.navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false } });
  const context = new view.AudioContext();
  const analyser = context.createAnalyser();
  analyser.fftSize = 64;
  context.createMediaStreamSource(stream).connect(analyser);
  const recorders = [1000, 5000].map((slice) => {
    const recorder = new MediaRecorder(stream, { mimeType: 'audio/webm' });
    recorder.chunks = [];
    recorder.ondataavailable = (e) => recorder.chunks.push(e.data);
    recorder.start(slice);
    return recorder;
  });
  await new Promise((resolve) => setTimeout(resolve, ${HOLD_MS}));
  await Promise.all(recorders.map((r) => new Promise((resolve) => { r.onstop = resolve; r.stop(); })));
  stream.getTracks().forEach((t) => t.stop());
  await context.close();
  frame.remove();
  let bytes = 0;
  for (const r of recorders) bytes += (await new Blob(r.chunks, { type: 'audio/webm' }).arrayBuffer()).byteLength;
  return bytes;
})()`;

/** The renderer that runs a page: the one that spends CPU while the page is kept busy. */
async function rendererOf(rootPid, client) {
  const renderers = processMemory(rootPid).filter((p) => p.kind === 'renderer').map((p) => p.pid);
  const before = new Map(renderers.map((p) => [p, cpuTicks(p)]));
  await client.evaluate('(() => { const t = performance.now(); while (performance.now() - t < 600) {} return true; })()');
  return renderers.map((p) => [p, cpuTicks(p) - before.get(p)]).sort((a, b) => b[1] - a[1])[0][0];
}

async function snapshot(label, rootPid, renderer, client) {
  const all = processMemory(rootPid);
  const of = (p, field) => all.find((x) => x.pid === p)?.[field] ?? NaN;
  const heap = await client.send('Runtime.getHeapUsage');
  const dom = await client.send('Memory.getDOMCounters');
  const media = await client.evaluate('window.__memoryProbe ? window.__memoryProbe() : null');
  return {
    label,
    main: of(rootPid, 'pss'),
    renderer: of(renderer, 'pss'),
    total: all.reduce((t, p) => t + p.pss, 0),
    mainUss: of(rootPid, 'uss'),
    rendererUss: of(renderer, 'uss'),
    totalUss: all.reduce((t, p) => t + p.uss, 0),
    heap: heap.usedSize / 1048576,
    nodes: dom.nodes,
    listeners: dom.jsEventListeners,
    media,
  };
}

/** The idle snapshots: after IDLE_S, and after a forced garbage collection in the page. */
async function idleSnapshots(rows, rootPid, renderer, client) {
  await sleep(IDLE_S * 1000);
  rows.push(await snapshot(`idle ${IDLE_S} s`, rootPid, renderer, client));
  await client.send('HeapProfiler.collectGarbage');
  await sleep(2000);
  rows.push(await snapshot('+ forced GC', rootPid, renderer, client));
}

const due = (i) => i === 1 || i === N || i % EVERY === 0;

// The rendering path the program chose; the floor runs on the same.
let rendering = process.env.SOTTOVOX_RENDERING ?? '';

async function programRun(wav) {
  const rows = [];
  const key = xtestKey();
  const mock = await startMock();
  writeSettings({ 'has-completed-onboarding': true });
  const program = await startWithMicrophone(wav);
  const text = await TextWindow.start('Sottovox memory bench');
  let lost = 0;
  try {
    await program.windows();
    const pages = await program.pages();
    const main = pages.main.client;
    await main.evaluate(MEDIA_PROBE);
    await sleep(1500);
    const renderer = await rendererOf(program.pid, main);
    rows.push(await snapshot('start', program.pid, renderer, main));
    for (let i = 1; i <= N; i++) {
      const expected = `Memory run ${i}.`;
      await mock.reset();
      await mock.script([chatAnswer(expected)]);
      text.clear();
      await text.activate();
      await key('down');
      await sleep(HOLD_MS);
      await key('up');
      try {
        await text.waitForText(`"${expected}" typed`, (t) => t === expected, 60000);
      } catch {
        lost++;
        console.error(`# dictation ${i}: "${expected}" did not arrive within 60 s`);
      }
      await sleep(GAP_MS);
      if (due(i)) rows.push(await snapshot(`after ${i}`, program.pid, renderer, main));
      if (i % 10 === 0) console.error(`# program: ${i} of ${N} dictations`);
    }
    await idleSnapshots(rows, program.pid, renderer, main);
  } finally {
    rendering = /^Rendering: .*software/m.test(program.output) ? 'software' : 'opengl';
    key.close();
    text.close();
    await Promise.race([program.kill(), sleep(20000)]);
    await mock.stop();
  }
  return { rows, lost };
}

async function floorRun(wav) {
  const rows = [];
  const flags = `--use-fake-device-for-media-stream --use-fake-ui-for-media-stream --use-file-for-fake-audio-capture=${wav}`;
  const port = await freePort();
  const env = { ...process.env, SOTTOVOX_RENDERING: rendering, QTWEBENGINE_CHROMIUM_FLAGS: flags, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` };
  const floor = new Program(spawn(FLOOR, ['pages'], { env, stdio: ['ignore', 'pipe', 'pipe'] }), port);
  try {
    const target = await waitFor('the floor\'s pages', async () => {
      const targets = await listTargets(floor.port);
      return targets.length >= 3 ? targets[0] : null;
    });
    const client = await CdpClient.connect(target.webSocketDebuggerUrl);
    floor.clients.push(client);
    await waitFor('the floor\'s page loaded', () => client.evaluate("document.readyState === 'complete'"));
    await client.evaluate(MEDIA_PROBE);
    await sleep(1500);
    const renderer = await rendererOf(floor.pid, client);
    rows.push(await snapshot('start', floor.pid, renderer, client));
    for (let i = 1; i <= N; i++) {
      await client.evaluate(FLOOR_CYCLE);
      await sleep(GAP_MS);
      if (due(i)) rows.push(await snapshot(`after ${i}`, floor.pid, renderer, client));
    }
    await idleSnapshots(rows, floor.pid, renderer, client);
  } finally {
    await Promise.race([floor.kill(), sleep(20000)]);
  }
  return rows;
}

await storeKey('groq', 'mock-key');
const wav = await speechWav('memory', 'Hello, this is a memory benchmark dictation.');
const program = await programRun(wav);
const floor = FLOOR ? await floorRun(wav) : null;

const f1 = (x) => (Number.isFinite(x) ? x.toFixed(1) : '-');
const perStep = (rows, field) => {
  const first = rows.find((r) => r.label === 'after 1');
  const last = rows.find((r) => r.label === `after ${N}`);
  return N > 1 && first && last ? (last[field] - first[field]) / (N - 1) : NaN;
};
console.log(`${N} dictations held ${HOLD_MS} ms, ${GAP_MS} ms from a text's arrival to the next press; load average ${execFileSync('cat', ['/proc/loadavg'], { encoding: 'utf8' }).split(' ').slice(0, 3).join(' ')}`);
console.log(`floor: ${floor ? `the engine floor's page, ${N} bare media cycles made and released as the program does (microphone and audio context with analyser in a frame of their own, two recorders), same hold and gap` : 'not run (no SV_FLOOR_BIN)'}`);
const table = (name, rows) => {
  console.log(`${name}: MiB, PSS (USS) of its own process | the page's renderer | all processes; the page's JS heap (MiB), DOM nodes, listeners; live media objects: audio contexts open, recorders active, microphone tracks live, frames, contexts made`);
  const cell = (pss, uss) => `${f1(pss)} (${f1(uss)})`.padStart(14);
  for (const r of rows) {
    const m = r.media ? `${r.media.contexts}, ${r.media.recorders}, ${r.media.tracks}, ${r.media.frames}, ${r.media.made}` : '-';
    console.log(`    ${r.label.padEnd(12)}${cell(r.main, r.mainUss)} |${cell(r.renderer, r.rendererUss)} |${cell(r.total, r.totalUss)}   heap ${f1(r.heap)}, nodes ${r.nodes}, listeners ${r.listeners}; media ${m}`);
  }
};
table('program', program.rows);
if (floor) table('floor', floor);
const growth = (field, what) => {
  const p = perStep(program.rows, field);
  const f = floor ? perStep(floor, field) : NaN;
  const beside = floor ? `; floor ${f1(f * 1024)} KiB per cycle; program - floor ${f1((p - f) * 1024)} KiB` : '';
  console.log(`growth per dictation, after 1 -> after ${N}, ${what}: program ${f1(p * 1024)} KiB${beside}`);
};
growth('renderer', "the page's renderer, PSS");
growth('rendererUss', "the page's renderer, USS");
growth('main', 'own process, PSS');
growth('mainUss', 'own process, USS');
growth('total', 'all processes, PSS');
if (program.lost) console.log(`${program.lost} dictations whose text never arrived`);

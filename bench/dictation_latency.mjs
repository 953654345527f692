// Part of bench/dictation_latency.sh: 20 held dictations into the test's text window, with the
// mock provider server answering; prints median and p95 of (1) key release -> `type_text` call,
// less the 500 ms of fixed waits and the time the page waited for the mock services, and (2) key
// press -> the overlay window's MapNotify.
import { spawn } from 'node:child_process';
import { covered, pageClockOffset, xtestKey } from './dictation_common.mjs';
import readline from 'node:readline';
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
} from '../tests/integration/lib/e2e.mjs';

const RUNS = Number(process.env.SV_BENCH_RUNS ?? 20);
const FIXED_WAITS_MS = 200 + 300;

const key = xtestKey();

const mock = await startMock();
await storeKey('groq', 'mock-key');
const wav = await speechWav('bench', 'Hello, this is a benchmark dictation.');
const program = await startWithMicrophone(wav);
const windows = await program.windows();
const pages = await probedPages(program);
const main = pages.main;
const text = await TextWindow.start();
await text.activate();

// The overlay window's map events, stamped as they arrive.
const maps = [];
const xev = spawn('stdbuf', ['-oL', 'xev', '-id', String(windows.main), '-event', 'structure']);
readline.createInterface({ input: xev.stdout }).on('line', (line) => {
  if (line.startsWith('MapNotify')) maps.push(Date.now());
});
await sleep(1000);
const offset = await pageClockOffset(main);

const ownTimes = [];
const showTimes = [];
const hideTimes = [];
const pageTimes = [];
const releaseSeen = [];
try {
  for (let i = 0; i < RUNS; i++) {
    await mock.reset();
    await mock.script([chatAnswer(`Run ${i + 1}.`)]);
    text.clear();
    await text.activate();
    const mapsBefore = maps.length;
    const mark = await pageNow(main);
    const pressed = await key('down');
    await waitFor('the overlay mapped', () => maps.length > mapsBefore, { timeoutMs: 10000 });
    showTimes.push(maps[mapsBefore] - pressed);
    await sleep(1200);
    const released = (await key('up')) + offset; // on the page's clock
    await text.waitForText(`run ${i + 1} typed`, (t) => t === `Run ${i + 1}.`);
    // The page's own records of this run, all on its clock.
    const run = await main.client.evaluate(`(() => {
      const e = window.__e2e;
      const release = e.received.find((r) => r.name === 'hotkey-released' && r.at >= ${mark});
      const call = e.sent.find((s) => s.name === 'type_text' && s.at >= ${mark});
      const hide = e.sent.find((s) => s.name === 'plugin:window|hide' && s.at >= ${mark});
      const hidden = hide && e.answers.find((a) => a.id === hide.id && a.at >= hide.at);
      return {
        release: release ? release.at : null,
        call: call ? call.at : null,
        hide: hidden ? hidden.at - hide.at : null,
        fetches: e.fetches.filter((f) => f.ended >= ${mark}),
      };
    })()`);
    const inPage = run.call - run.release - FIXED_WAITS_MS - covered(run.fetches, run.release, run.call);
    pageTimes.push(inPage);
    releaseSeen.push(run.release - released);
    ownTimes.push(run.release - released + inPage);
    hideTimes.push(run.hide);
    await sleep(400);
  }
} finally {
  xev.kill();
  key.close();
  text.close();
  await Promise.race([program.kill(), sleep(20000)]);
  await mock.stop();
}

const sorted = (v) => [...v].sort((a, b) => a - b);
const median = (v) => sorted(v)[Math.floor((v.length - 1) * 0.5 + 0.5)];
const p95 = (v) => sorted(v)[Math.floor((v.length - 1) * 0.95 + 0.5)];
const line = (label, all) => {
  const v = all.filter(Number.isFinite);
  console.log(
    v.length === 0
      ? `${label}: not seen`
      : `${label}: median ${median(v).toFixed(1)} ms, p95 ${p95(v).toFixed(1)} ms (n=${v.length})`,
  );
};
line('key release -> type_text call, less 500 ms of waits and the mock services\' time', ownTimes);
line('  of which key release -> "hotkey-released" in the overlay page', releaseSeen);
line('  of which "hotkey-released" -> type_text call in the page, less the same', pageTimes);
line('  of which the overlay\'s hide command (call -> answer)', hideTimes);
line('key press -> overlay window mapped (MapNotify)', showTimes);

// The overlay's recording code on Chromium's own MediaRecorder, with a fake microphone that plays a
// spoken WAV file (espeak-ng, padded with sox). One dictation is cut twice into three speech-to-text
// segments; every segment and the archive file must be WebM and decode in the page, and the
// segments together must cover the archive's audio with no more missing between two of them than
// the browser's recorders themselves lose.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { build } from 'esbuild';
import { launchBrowser, webRoot } from './harness.mjs';

const WEBM_MAGIC = [0x1a, 0x45, 0xdf, 0xa3];
// The time-forward jump that makes the next 100 ms tick cut the running segment (the 90 s rule).
const SEGMENT_JUMP_MS = 90_000;
// Chromium's recorders take audio in 10 ms buffers and end on 20 ms Opus frames, and a recorder
// started just before another stops still misses the first few buffers: 10-50 ms between two
// segments is what the browser does at best. A late restart (a tick later, or after the stop event)
// or a dropped chunk loses 100 ms or more.
const GAP_TOLERANCE_S = 0.08;

let dir;
let server;
let chrome;

function speechWav(folder) {
  const raw = join(folder, 'speech-raw.wav');
  const wav = join(folder, 'speech.wav');
  execFileSync('espeak-ng', [
    '-s',
    '160',
    '-w',
    raw,
    'Sottovox records this sentence for the browser test. Then it keeps talking about segments and the archive, so every part has speech.',
  ]);
  // Chromium's fake capture reads 48 kHz mono best; a little silence on both ends.
  execFileSync('sox', [raw, '-r', '48000', '-c', '1', wav, 'pad', '0.3', '0.5']);
  return wav;
}

async function pageBundle() {
  const out = await build({
    entryPoints: [join(webRoot, 'e2e/recordingPage.ts')],
    bundle: true,
    format: 'iife',
    write: false,
    target: 'chrome102',
    logLevel: 'silent',
    // Vite's build-time settings: none here, so every provider keeps its usual address.
    define: { 'import.meta.env': '{}' },
  });
  return out.outputFiles[0].text;
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'sottovox-recording-'));
  const wav = speechWav(dir);
  const script = await pageBundle();
  const html = `<!doctype html><meta charset="utf-8"><title>recording</title><script>${script.replace(/<\/script/gi, '<\\/script')}</script>`;
  const http = createServer((_req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
    res.end(html);
  });
  await new Promise((ok) => http.listen(0, '127.0.0.1', ok));
  server = { origin: `http://127.0.0.1:${http.address().port}`, close: () => new Promise((ok) => http.close(ok)) };
  chrome = await launchBrowser({
    extraArgs: [
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
      `--use-file-for-fake-audio-capture=${wav}`,
      '--autoplay-policy=no-user-gesture-required',
    ],
  });
});

after(async () => {
  await chrome?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const call = (page, name, ...args) => page.evaluate(([n, a]) => window.recordingTest[n](...a), [name, args]);

describe('recording in the browser', () => {
  it('cuts WebM segments that decode and together cover the whole archive', async () => {
    const context = await chrome.browser.newContext();
    context.setDefaultTimeout(15_000);
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(`pageerror: ${err.message}`));
    page.on('console', (msg) => {
      if (msg.type() === 'error') problems.push(`console: ${msg.text()}`);
    });
    await page.goto(server.origin);
    assert.deepEqual(problems, []);

    await call(page, 'press');
    await page.waitForFunction(() => window.recordingTest.status() === 'Listening...' || window.recordingTest.status() === 'Hands-free');
    for (let cut = 1; cut <= 2; cut++) {
      await page.waitForTimeout(2500);
      await call(page, 'jump', SEGMENT_JUMP_MS);
      await page.waitForFunction((n) => window.recordingTest.segmentCount() === n, cut);
    }
    await page.waitForTimeout(2500);
    // The long hold has latched hands-free by now: a second tap ends it, like on the keyboard.
    await call(page, 'release');
    if ((await call(page, 'keyState')) === 'handsfree') {
      await call(page, 'press');
      await call(page, 'release');
    }
    await page.waitForFunction(() => !window.recordingTest.busy());

    const result = await call(page, 'results');
    assert.deepEqual(result.errors, []);
    assert.deepEqual(problems, []);
    assert.equal(result.segments.length, 3, JSON.stringify(result.segments));
    assert.equal(result.archives.length, 1, JSON.stringify(result.archives));
    const [archive] = result.archives;

    for (const [i, part] of [...result.segments.entries(), ['archive', archive]]) {
      assert.deepEqual(part.head, WEBM_MAGIC, `${i}: WebM header`);
      assert.equal(typeof part.seconds, 'number', `${i}: ${part.seconds}`);
      assert.ok(part.seconds > 1, `${i}: ${part.seconds} s of audio`);
    }
    // Each next segment recorder is started before the ending one is stopped.
    const order = result.recorderEvents.filter((e) => e.timeslice === 1000);
    const at = (recorder, what) => order.findIndex((e) => e.recorder === recorder && e.what === what);
    const segmentRecorders = [...new Set(order.map((e) => e.recorder))];
    assert.equal(segmentRecorders.length, 3);
    for (let i = 1; i < segmentRecorders.length; i++) {
      assert.ok(at(segmentRecorders[i], 'start') < at(segmentRecorders[i - 1], 'stop'), JSON.stringify(order));
    }
    // Where each segment's audio lies in the archive: the next one must begin where the one before
    // ends, and the archive begins with the first segment's audio.
    const lengths = result.segments.map((part) => part.seconds);
    const report = JSON.stringify({ places: result.places, lengths, archive: archive.seconds });
    assert.equal(result.places.length, 3, report);
    for (const place of result.places) assert.ok(place.score > 0.9, `segment found in the archive: ${report}`);
    assert.ok(result.places[0].at <= GAP_TOLERANCE_S, `first segment starts the archive: ${report}`);
    for (let i = 1; i < result.places.length; i++) {
      const gap = result.places[i].at - (result.places[i - 1].at + lengths[i - 1]);
      assert.ok(gap <= GAP_TOLERANCE_S, `${(gap * 1000).toFixed(0)} ms of audio missing before segment ${i + 1}: ${report}`);
    }
    await context.close();
  });
});

// The Recording settings page in a real browser with Chromium's fake microphone playing speech:
// the picker lists the fake input, "Show microphone names" reveals its name, the level test's bar
// rises with the speech and ends by itself; only the chosen style's preview animates. Both
// interface languages, with a screenshot of each.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openWindow, serveDist } from './harness.mjs';
import { settingsDisk, storedValue } from './settingsPages.mjs';

let dir;
let server;
let chrome;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'sottovox-recording-page-'));
  const raw = join(dir, 'speech-raw.wav');
  const wav = join(dir, 'speech.wav');
  execFileSync('espeak-ng', ['-s', '150', '-w', raw, 'Testing the microphone level with a few spoken words, one two three four five.']);
  execFileSync('sox', [raw, '-r', '48000', '-c', '1', wav, 'pad', '0.2', '0.2']);
  server = await serveDist();
  chrome = await launchBrowser({
    // No fake permission prompt: the page starts without microphone access, as a fresh installation.
    extraArgs: ['--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${wav}`],
  });
});

after(async () => {
  await chrome?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

async function openRecording(stored = {}) {
  const opened = await openWindow(chrome.browser, server.origin, { label: 'settings', disk: settingsDisk(stored) });
  await opened.page.waitForSelector('[data-section-page="recording"] [data-block="microphone"]');
  return opened;
}

const entries = (page) => page.$$eval('[data-block="microphone"] select option', (options) => options.map((o) => o.textContent));

/** A fingerprint of each preview canvas's pixels. */
const previewPixels = (page) =>
  page.$$eval('[data-style] canvas', (canvases) =>
    canvases.map((canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let sum = 0;
      for (let i = 0; i < data.length; i += 1) sum = (sum * 31 + data[i]) % 1_000_000_007;
      return [canvas.closest('[data-style]').getAttribute('data-style'), sum];
    }),
  );

describe('the Recording page', () => {
  for (const language of ['en', 'de']) {
    const t =
      language === 'de'
        ? { heading: 'Aufnahme', show: 'Mikrofonnamen anzeigen', numbered: 'Mikrofon 1', test: 'Testen', stop: 'Stopp', level: 'Eingangspegel', fallback: 'Systemstandard' }
        : { heading: 'Recording', show: 'Show microphone names', numbered: 'Microphone 1', test: 'Test', stop: 'Stop', level: 'Input level', fallback: 'System default' };

    it(`in ${language === 'de' ? 'German' : 'English'}: the fake microphone is listed, named on request, and its level rises with speech`, async () => {
      const { page, context, problems } = await openRecording({ 'app-language': language });
      await page.waitForSelector(`h2:has-text("${t.heading}")`);
      // Before access the one fake input is listed by number, without the "default" pseudo-device.
      await page.waitForFunction((n) => [...document.querySelectorAll('[data-block="microphone"] option')].some((o) => o.textContent === n), t.numbered);
      const before = await entries(page);
      assert.equal(before[0], t.fallback);
      assert.ok(before.length >= 2 && before.slice(1).every((e, i) => e === `${t.numbered.slice(0, -1)}${i + 1}`), before.join(' | '));

      // The user allows the microphone when the browser asks.
      await context.grantPermissions(['microphone']);
      await page.click(`button:has-text("${t.show}")`);
      await page.waitForSelector(`button:has-text("${t.show}")`, { state: 'detached' });
      // The browser lists each input once access is granted (before, it hides how many there are).
      const named = await entries(page);
      assert.ok(named.length >= 2, named.join(' | '));
      assert.ok(named.slice(1).every((name) => /Fake Audio Input/.test(name)), named.join(' | '));

      // Choosing the fake input stores its id and its name.
      const option = await page.$eval('[data-block="microphone"] select', (s) => ({ id: s.options[1].value, name: s.options[1].textContent }));
      await page.selectOption('[data-block="microphone"] select', option.id);
      assert.deepEqual(await storedValue(page, 'microphone'), { deviceId: option.id, label: option.name });

      await page.click(`[data-action="level-test"]:has-text("${t.test}")`);
      const started = Date.now();
      await page.waitForSelector(`[role="progressbar"][aria-label="${t.level}"]`);
      assert.equal(await page.textContent('[data-action="level-test"]'), t.stop);
      await page.waitForFunction(() => Number(document.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow')) >= 20, null, { timeout: 4000 });
      await page.screenshot({ path: `/tmp/sv-e2e-recording-${language}.png`, fullPage: true });
      await page.waitForSelector('[role="progressbar"]', { state: 'detached', timeout: 8000 });
      const ranMs = Date.now() - started;
      assert.ok(ranMs >= 4000, `the test ended after ${ranMs} ms`);
      assert.equal(await page.textContent('[data-action="level-test"]'), t.test);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  it('animates only the chosen style\'s preview', async () => {
    const { page, context, problems } = await openRecording({ 'visualizer-style': 'bars' });
    await page.bringToFront();
    await page.waitForTimeout(200);
    const first = Object.fromEntries(await previewPixels(page));
    await page.waitForTimeout(400);
    const second = Object.fromEntries(await previewPixels(page));
    const changed = Object.keys(first).filter((id) => first[id] !== second[id]);
    assert.deepEqual(changed, ['bars']);
    // Every preview holds a drawing, the stills included.
    const blank = await page.$$eval('[data-style] canvas', (canvases) =>
      canvases.filter((c) => !c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some((v) => v !== 0)).length,
    );
    assert.equal(blank, 0);

    await page.click('[data-style="ripple"]');
    assert.equal(await storedValue(page, 'visualizer-style'), 'ripple');
    await page.waitForTimeout(200);
    const third = Object.fromEntries(await previewPixels(page));
    await page.waitForTimeout(400);
    const fourth = Object.fromEntries(await previewPixels(page));
    assert.deepEqual(Object.keys(third).filter((id) => third[id] !== fourth[id]), ['ripple']);
    // The whole page with both fold-outs open, for a look at it.
    await page.setViewportSize({ width: 900, height: 1900 });
    await page.$$eval('details', (all) => all.forEach((d) => (d.open = true)));
    await page.screenshot({ path: '/tmp/sv-e2e-recording-unfolded.png' });
    assert.deepEqual(problems, []);
    await context.close();
  });
});

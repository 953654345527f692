// The History & privacy page in Chromium with the stand-in shell, in English and German: its texts,
// the recorded texts left alone by the translator, and a WebM recording played from the stand-in
// file service with the visualizer drawing over its row until Stop.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openWindow } from './harness.mjs';
import { settingsDisk, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

const history = [
  { timestamp: 1_767_000_200_000, text: 'Bug in the login form.', rawText: 'bug in the login form', finalText: 'Bug in the login form.', audioFilename: 'audio-1767000190000.webm' },
  { timestamp: 1_767_000_100_000, text: 'Other', rawText: 'Other', finalText: 'Other' },
];

// Level reads of every analyser on the page, so the test sees the recording's sound reach the drawing.
const listenToAnalysers = (page) =>
  page.addInitScript(() => {
    window.__levels = [];
    const read = AnalyserNode.prototype.getByteFrequencyData;
    AnalyserNode.prototype.getByteFrequencyData = function (target) {
      read.call(this, target);
      window.__levels.push(Math.max(...target));
    };
  });

async function historyPage(language) {
  const opened = await openWindow(env.chrome.browser, env.server.origin, {
    label: 'settings',
    disk: settingsDisk({ 'app-language': language, 'dictation-history': history, 'visualizer-style': 'bars' }),
    prepare: listenToAnalysers,
  });
  await opened.page.click('aside button[data-section="history"]');
  await opened.page.waitForSelector('[data-page-section="history"]');
  return opened;
}

/** Two seconds of a loud tone recorded by the engine's own MediaRecorder: a real WebM/Opus file. */
async function recordTone(page) {
  const base64 = await page.evaluate(async () => {
    const context = new AudioContext();
    const tone = context.createOscillator();
    const gain = context.createGain();
    gain.gain.value = 0.8;
    const sink = context.createMediaStreamDestination();
    tone.connect(gain).connect(sink);
    tone.start();
    const recorder = new MediaRecorder(sink.stream, { mimeType: 'audio/webm;codecs=opus' });
    const chunks = [];
    recorder.ondataavailable = (e) => chunks.push(e.data);
    const done = new Promise((resolve) => (recorder.onstop = resolve));
    recorder.start();
    await new Promise((resolve) => setTimeout(resolve, 2000));
    recorder.stop();
    await done;
    await context.close();
    const bytes = new Uint8Array(await new Blob(chunks).arrayBuffer());
    let binary = '';
    for (const b of bytes) binary += String.fromCharCode(b);
    return btoa(binary);
  });
  return base64;
}

const texts = {
  en: { heading: 'History & privacy', clear: 'Clear all', capacity: 'History Capacity', keep: 'Keep audio recordings', raw: 'Raw Transcript', play: 'Play your original recording', stop: 'Stop', copy: 'Copy', del: 'Delete entry' },
  de: { heading: 'Verlauf & Datenschutz', clear: 'Alle löschen', capacity: 'Verlaufskapazität', keep: 'Audioaufnahmen aufbewahren', raw: 'Rohes Transkript', play: 'Deine Originalaufnahme abspielen', stop: 'Stopp', copy: 'Kopieren', del: 'Eintrag löschen' },
};

describe('the History & privacy page', () => {
  for (const language of ['en', 'de']) {
    it(`in ${language === 'de' ? 'German' : 'English'}: texts, untranslated entries, and a recording played with the visualizer until Stop`, async () => {
      const t = texts[language];
      const { page, context, problems } = await historyPage(language);
      const row = '[data-history-entry="1767000200000"]';
      assert.equal(await page.textContent('h2 > span'), t.heading);
      assert.equal(await page.textContent('[data-clear-history]'), t.clear);
      assert.equal(await page.textContent('[data-card="history-capacity"] h3'), t.capacity);
      assert.equal(await page.textContent('[data-card="keep-audio"] h3'), t.keep);
      assert.equal(await page.textContent(`${row} [data-text-kind]`), t.raw);
      assert.equal(await page.getAttribute(`${row} [data-play]`, 'title'), t.play);
      assert.equal(await page.textContent(`${row} [data-copy]`), t.copy);
      assert.equal(await page.getAttribute(`${row} [data-delete]`, 'title'), t.del);
      // "Other" is in the translator's table, but an entry's text is never translated.
      assert.equal(await page.textContent('[data-history-entry="1767000100000"] [data-history-text]'), 'Other');
      assert.equal(await page.$(`[data-history-entry="1767000100000"] [data-play]`), null);
      await page.screenshot({ path: `/tmp/sv-e2e-history-${language}.png`, fullPage: true });

      const recording = await recordTone(page);
      await page.evaluate((data) => {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        window.__standIn.files.set('audio-1767000190000.webm', bytes);
      }, recording);

      await page.click(`${row} [data-play]`);
      await page.waitForSelector(`${row} [data-playback-visualizer]`);
      assert.equal(await page.textContent(`${row} [data-play]`), '■');
      assert.equal(await page.getAttribute(`${row} [data-play]`, 'title'), t.stop);
      assert.equal(await page.$eval(`${row} [data-history-text]`, (e) => getComputedStyle(e).visibility), 'hidden');
      // The tone reaches the analyser, and the bars are drawn over the row.
      await page.waitForFunction(() => window.__levels.some((v) => v > 100));
      const drawn = await page.$eval(`${row} [data-playback-visualizer]`, (canvas) => {
        const { width, height } = canvas;
        const pixels = canvas.getContext('2d').getImageData(0, 0, width, height).data;
        let lit = 0;
        for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) lit++;
        return { width, height, lit };
      });
      assert.ok(drawn.width >= 100 && drawn.height >= 40, `the canvas covers the row (${drawn.width} x ${drawn.height})`);
      assert.ok(drawn.lit > 200, `the visualizer drew (${drawn.lit} pixels)`);
      await page.screenshot({ path: `/tmp/sv-e2e-history-playing-${language}.png` });

      await page.click(`${row} [data-play]`);
      await page.waitForSelector(`${row} [data-playback-visualizer]`, { state: 'detached' });
      assert.equal(await page.textContent(`${row} [data-play]`), '▶');
      assert.equal(await page.$eval(`${row} [data-history-text]`, (e) => getComputedStyle(e).visibility), 'visible');

      // Played to its end, the row comes back by itself.
      await page.click(`${row} [data-play]`);
      await page.waitForSelector(`${row} [data-playback-visualizer]`);
      await page.waitForSelector(`${row} [data-playback-visualizer]`, { state: 'detached', timeout: 8000 });
      assert.equal(await page.textContent(`${row} [data-play]`), '▶');
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

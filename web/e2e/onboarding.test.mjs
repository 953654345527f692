// The onboarding in Chromium with the stand-in shell, in English and in German, and its microphone
// test on Chromium's fake capture device playing speech (espeak-ng): the level moves and the test
// reaches "heard".
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openWindow, serveDist } from './harness.mjs';

// Screenshots to look at; kept out of the repository.
const shots = join(tmpdir(), 'sottovox-shots');
let dir;
let server;
let chrome;

before(async () => {
  mkdirSync(shots, { recursive: true });
  dir = mkdtempSync(join(tmpdir(), 'sottovox-onboarding-'));
  const raw = join(dir, 'speech-raw.wav');
  const wav = join(dir, 'speech.wav');
  execFileSync('espeak-ng', ['-s', '150', '-w', raw, 'Testing the microphone of the onboarding, one two three.']);
  execFileSync('sox', [raw, '-r', '48000', '-c', '1', wav, 'pad', '0.2', '0.3']);
  server = await serveDist();
  chrome = await launchBrowser({
    extraArgs: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-audio-capture=${wav}`],
  });
});

after(async () => {
  await chrome?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

/** The settings window of a first start: the onboarding over it. */
async function firstStart(language) {
  const disk = { 'settings.json': { 'app-language': { value: language } } };
  const opened = await openWindow(chrome.browser, server.origin, { label: 'settings', disk });
  await opened.page.waitForSelector('[data-onboarding][data-step="0"]');
  return opened;
}

const step = (page) => page.getAttribute('[data-onboarding]', 'data-step');

describe('the onboarding', () => {
  it('in English: every step, and the microphone test hears the fake microphone', async () => {
    const { page, context, problems } = await firstStart('en');
    assert.equal(await page.textContent('#onboarding-title'), 'Welcome to Sottovox');
    assert.equal(await page.textContent('[data-mode-card="hold"] kbd'), 'F8');
    await page.screenshot({ path: join(shots, 'onboarding-en-0.png') });

    await page.click('[data-next]');
    assert.equal(await page.textContent('#onboarding-title'), 'Connect your AI');
    assert.equal(await page.isDisabled('[data-next]'), true);
    await page.screenshot({ path: join(shots, 'onboarding-en-1.png') });
    await page.click('[data-later]');

    assert.equal(await step(page), '2');
    await page.click('[data-test-microphone]');
    await page.waitForSelector('[data-mic-test="heard"]', { timeout: 15_000 });
    assert.equal(await page.textContent('[data-mic-test]'), '✓ Perfect, we can hear you.');
    await page.screenshot({ path: join(shots, 'onboarding-en-2.png') });

    await page.click('[data-next]');
    assert.equal(await page.evaluate(() => document.activeElement?.hasAttribute('data-practice-field')), true);
    await page.screenshot({ path: join(shots, 'onboarding-en-3.png') });
    await page.click('[data-practice-later]');
    assert.equal(await page.textContent('#onboarding-title'), "You're all set!");
    await page.screenshot({ path: join(shots, 'onboarding-en-4.png') });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('in German, and "Überspringen" ends it on the Recording section', async () => {
    const { page, context, problems } = await firstStart('de');
    assert.equal(await page.textContent('#onboarding-title'), 'Willkommen bei Sottovox');
    assert.equal(await page.textContent('[data-next]'), 'Los geht’s →');
    await page.screenshot({ path: join(shots, 'onboarding-de-0.png') });
    await page.click('[data-next]');
    assert.equal(await page.textContent('[data-later]'), 'Später');
    await page.screenshot({ path: join(shots, 'onboarding-de-1.png') });
    await page.click('[data-skip]');
    await page.waitForSelector('[data-onboarding]', { state: 'detached' });
    assert.equal(await page.getAttribute('aside button[aria-current="page"]', 'data-section'), 'recording');
    const stored = await page.evaluate(() => window.__standIn.disk.get('settings.json')['has-completed-onboarding']);
    assert.deepEqual(stored, { value: true });
    assert.deepEqual(problems, []);
    await context.close();
  });
});

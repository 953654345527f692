// The History & privacy page on the real program: a real dictation shows there only after the
// program starts again (the page reads the history once, when it loads), its recording plays in the
// real engine with the visualizer over the row, and deleting the entry removes it and its file.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  DATA,
  TextWindow,
  chatAnswer,
  history,
  holdKey,
  probedPages,
  readSetting,
  speechWav,
  startMock,
  startWithMicrophone,
  storeKey,
  writeSettings,
} from './lib/e2e.mjs';
import { sleep, waitFor } from './lib/program.mjs';
import { click, text } from './lib/settingsPage.mjs';

const CLEANED = 'A dictation to find again in the history.';

// Every audio element the page starts, so the test can ask the engine whether it really plays.
const AUDIO_PROBE = `(() => {
  if (window.__audio) return true;
  window.__audio = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (...args) {
    window.__audio.push(this);
    return play.apply(this, args);
  };
  return true;
})()`;

const audioState = (page) =>
  page.client.evaluate(`(() => {
    const a = window.__audio.at(-1);
    return a ? { paused: a.paused, time: a.currentTime, ready: a.readyState, error: a.error && a.error.message, duration: a.duration } : null;
  })()`);

describe('the History & privacy page', () => {
  const s = {};
  let entry;

  before(async () => {
    s.mock = await startMock();
    await storeKey('groq', 'mock-key');
    writeSettings({ 'has-completed-onboarding': true });
    s.wav = await speechWav('history', 'This is a dictation for the history page.');
  });

  after(async () => {
    try {
      s.text?.close();
      if (s.program) await Promise.race([s.program.kill(), sleep(20000)]);
    } finally {
      await s.mock?.stop();
    }
  });

  async function start() {
    s.program = await startWithMicrophone(s.wav);
    s.windows = await s.program.windows();
    s.pages = await probedPages(s.program);
    s.settings = s.pages.settings;
  }

  async function openHistory() {
    await click(s.settings, 'aside button[data-section="history"]', 'the sidebar entry "History & privacy"');
    await waitFor('the history page', async () => (await text(s.settings, 'h2 > span')) === 'History & privacy');
  }

  it('a dictation made after the page loaded is not listed until the program starts again', async () => {
    await start();
    s.main = s.pages.main;
    s.text = await TextWindow.start();
    await s.mock.reset();
    await s.mock.script([chatAnswer(CLEANED)]);
    await holdKey(s, 2500);
    await s.text.waitForText('the dictated text', (t) => t === CLEANED);
    await waitFor('the history entry', () => history().length === 1);
    [entry] = history();
    assert.match(entry.audioFilename, /^audio-\d+\.webm$/);
    assert.ok(fs.existsSync(path.join(DATA, entry.audioFilename)));

    await openHistory();
    assert.equal(
      await text(s.settings, '[data-page-section="history"] p.border-dashed'),
      'No dictations recorded yet. Start holding your hotkey to talk!',
    );

    s.text.close();
    s.text = undefined;
    await s.program.kill();
    await start();
    await openHistory();
    const row = `[data-history-entry="${entry.timestamp}"]`;
    await waitFor('the entry listed', async () => (await text(s.settings, `${row} [data-history-text]`)) === 'Mock transcript.');
  });

  it('plays the recording in the engine with the visualizer over the row, and Stop ends it', async () => {
    const row = `[data-history-entry="${entry.timestamp}"]`;
    await s.settings.client.evaluate(AUDIO_PROBE);
    await click(s.settings, `${row} [data-play]`, 'the play button');
    await waitFor('the row playing', async () => (await text(s.settings, `${row} [data-play]`)) === '■');
    const playing = await waitFor('the audio element playing', async () => {
      const state = await audioState(s.settings);
      return state && !state.paused && state.time > 0.3 ? state : null;
    });
    assert.equal(playing.error, null);
    assert.ok(playing.ready >= 2, `the engine has the recording's data (readyState ${playing.ready})`);
    assert.ok(await s.settings.client.evaluate(`!!document.querySelector('${row} [data-playback-visualizer]')`));

    await click(s.settings, `${row} [data-play]`, 'the stop button');
    await waitFor('the row stopped', async () => (await text(s.settings, `${row} [data-play]`)) === '▶');
    assert.equal((await audioState(s.settings)).paused, true);
    assert.equal(await s.settings.client.evaluate(`!!document.querySelector('${row} [data-playback-visualizer]')`), false);
  });

  it('deleting the entry removes it from the stored history and its recording from the data folder', async () => {
    const row = `[data-history-entry="${entry.timestamp}"]`;
    await click(s.settings, `${row} [data-delete]`, 'the delete button');
    await waitFor('the entry gone from settings.json', () => (readSetting('dictation-history') ?? []).length === 0);
    await waitFor('the recording file removed', () => !fs.existsSync(path.join(DATA, entry.audioFilename)));
    assert.equal(await s.settings.client.evaluate(`!!document.querySelector('${row}')`), false);
  });
});

// One dictation on the real program, end to end: the push-to-talk key pressed through XTest,
// the fake microphone fed speech made by espeak-ng, the mock provider server in place of the AI
// services, and a text window of the test in front that receives the typed text.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  DATA,
  TextWindow,
  chatAnswer,
  history,
  holdKey,
  invoked,
  keyDown,
  keyUp,
  looksLikeWebm,
  mapState,
  programSession,
  recordingFiles,
  sleep,
  statuses,
  storeKey,
  waitFor,
} from './lib/e2e.mjs';
import { tool } from './lib/x11.mjs';

const CLEANED = 'Dictated through the mock clean-up.';
const SPEECH = 'Hello, this is a short dictation for the test window.';

// Decodes a recording file with the engine's own audio decoder; answers its duration in seconds.
async function decodedSeconds(page, file) {
  const base64 = fs.readFileSync(path.join(DATA, file)).toString('base64');
  return page.client.evaluate(`(async () => {
    const bytes = Uint8Array.from(atob(${JSON.stringify(base64)}), (c) => c.charCodeAt(0));
    const context = new OfflineAudioContext(1, 1, 48000);
    const audio = await context.decodeAudioData(bytes.buffer);
    return audio.duration;
  })()`);
}

async function expectRecordingFile(page, file, minSeconds) {
  const bytes = fs.readFileSync(path.join(DATA, file));
  assert.ok(looksLikeWebm(bytes), `${file} starts with the WebM header`);
  assert.ok(bytes.length > 2000, `${file} holds audio (${bytes.length} bytes)`);
  const seconds = await decodedSeconds(page, file);
  assert.ok(seconds >= minSeconds, `${file} decodes to ${seconds} s of audio`);
}

describe('a dictation from key press to inserted text', () => {
  const s = programSession({ speech: SPEECH });

  it('records while F8 is held and types the cleaned-up text into the window in front', async () => {
    const historyBefore = history().length;
    const since = await s.fresh(chatAnswer(CLEANED));

    await holdKey(s, 2500, async () => {
      // The microphone is open and the level drawing hears the speech.
      await waitFor('the page\'s audio context running', () =>
        s.main.client.evaluate('window.__e2e.contexts.some((c) => c.state === "running")'),
      );
      await waitFor('the level rising with the speech', () =>
        s.main.client.evaluate(`window.__e2e.levels.some((l) => l.at >= ${since} && l.peak > 0.1)`),
      );
    });

    await s.text.waitForText('the cleaned-up text in the test window', (t) => t === CLEANED);

    // The microphone was opened without echo cancellation, in a frame of the page's own with its
    // audio context, and released with both and the frame (the engine frees what it keeps for
    // them only with the document they were made in).
    const media = await s.main.client.evaluate(`(() => ({
      made: window.__e2e.made,
      tracks: window.__e2e.tracks.map((t) => [t.readyState, t.getSettings().echoCancellation]),
      contexts: window.__e2e.contexts.map((c) => c.state),
      frames: document.querySelectorAll('iframe').length,
    }))()`);
    assert.deepEqual(media, {
      made: [['microphone', 'frame'], ['audio context', 'frame']],
      tracks: [['ended', false]],
      contexts: ['closed'],
      frames: 0,
    });

    // The speech went to groq's speech-to-text as WebM, and its transcript to the clean-up.
    const transcriptions = s.mock.seen('transcription');
    assert.ok(transcriptions.length >= 1);
    for (const request of transcriptions) {
      assert.equal(request.service, 'groq');
      const file = request.body.find((f) => f.name === 'file');
      assert.match(file.type, /^audio\/webm/);
      assert.equal(file.magic, '\x1a\x45\xdf\xa3');
    }
    const chats = s.mock.seen('chat');
    assert.equal(chats.length, 1);
    assert.match(JSON.stringify(chats[0].body.messages), /Mock transcript\./);

    const [call] = await invoked(s.main, 'type_text');
    assert.deepEqual(call.args, {
      text: CLEANED,
      pressEnterAtEnd: false,
      method: 'auto',
      softNewlines: false,
      targetWindow: s.text.id,
    });
    await waitFor('the overlay hidden again', async () => (await mapState(s.windows.main)) === 'IsUnMapped');

    const entries = history();
    assert.equal(entries.length, historyBefore + 1);
    const [entry] = entries;
    assert.equal(entry.text, CLEANED);
    assert.equal(entry.finalText, CLEANED);
    assert.equal(entry.rawText, 'Mock transcript.');
    assert.match(entry.audioFilename, /^audio-\d+\.webm$/);
    await expectRecordingFile(s.pages.settings, entry.audioFilename, 1.5);
  });

  it('switches to hands-free on a tap and stops on the next press', async () => {
    const since = await s.fresh(chatAnswer(CLEANED));

    await s.text.activate();
    await keyDown('F8');
    await sleep(150);
    await keyUp('F8');
    await waitFor('"Hands-free" in the overlay', async () => (await statuses(s.main, since)).includes('Hands-free'));
    const [binding] = await invoked(s.main, 'update_feature_shortcut').then((c) => c.filter((x) => x.at >= since));
    assert.deepEqual(binding.args, { id: 'cancel', newShortcut: 'Escape' });
    // The recording goes on without the key.
    await sleep(2500);
    assert.equal(await mapState(s.windows.main), 'IsViewable');
    assert.deepEqual(await invoked(s.main, 'type_text').then((c) => c.filter((x) => x.at >= since)), []);

    await keyDown('F8');
    await keyUp('F8');
    await s.text.waitForText('the cleaned-up text in the test window', (t) => t === CLEANED);
    const unbound = await invoked(s.main, 'update_feature_shortcut').then((c) => c.filter((x) => x.at >= since));
    assert.deepEqual(unbound.at(-1).args, { id: 'cancel', newShortcut: 'none' });
    await expectRecordingFile(s.pages.settings, history()[0].audioFilename, 2);
  });

  it('discards a hands-free recording on Escape: nothing typed, no history entry, no file', async () => {
    const historyBefore = history().length;
    const filesBefore = recordingFiles();
    const since = await s.fresh();

    await s.text.activate();
    await keyDown('F8');
    await sleep(150);
    await keyUp('F8');
    await waitFor('"Hands-free" in the overlay', async () => (await statuses(s.main, since)).includes('Hands-free'));
    await sleep(2000);
    await tool('xdotool', ['key', 'Escape']);

    await waitFor('"Discarded" in the overlay', async () => (await statuses(s.main, since)).includes('Discarded'));
    await waitFor('the overlay hidden after the notice', async () => (await mapState(s.windows.main)) === 'IsUnMapped');
    await sleep(500);
    assert.equal(s.text.text, '');
    assert.deepEqual(await invoked(s.main, 'type_text').then((c) => c.filter((x) => x.at >= since)), []);
    assert.equal(s.mock.seen('chat').length, 0);
    assert.equal(history().length, historyBefore);
    assert.deepEqual(recordingFiles(), filesBefore);
  });

  it('puts the text on the clipboard with a notice when the window it started in is gone', async () => {
    const since = await s.fresh(chatAnswer(CLEANED));
    const gone = await TextWindow.start('Sottovox window that closes');
    try {
      await gone.activate();
      await keyDown('F8');
      await waitFor('the overlay on screen', async () => (await mapState(s.windows.main)) === 'IsViewable');
      await sleep(1500);
      gone.close();
      await keyUp('F8');
      await waitFor('the clipboard notice', async () =>
        (await statuses(s.main, since)).includes('The window you started in is gone. The text is on the clipboard (Ctrl+V).'),
      );
    } finally {
      gone.close();
    }
    assert.equal(await mapState(s.windows.main), 'IsViewable');
    const [call] = await invoked(s.main, 'type_text').then((c) => c.filter((x) => x.at >= since));
    assert.equal(call.args.targetWindow, gone.id);
    // Nothing was typed anywhere; the user pastes the text where it belongs.
    assert.equal(s.text.text, '');
    await s.text.activate();
    await tool('xdotool', ['key', 'ctrl+v']);
    await s.text.waitForText('the pasted text', (t) => t === CLEANED);
    await waitFor('the overlay hidden after the notice', async () => (await mapState(s.windows.main)) === 'IsUnMapped', {
      timeoutMs: 15000,
    });
  });

  it('keeps the audio in the history and shows the notice when speech-to-text fails', async () => {
    await storeKey('groq', 'mock-error-500');
    try {
      const historyBefore = history().length;
      const since = await s.fresh();

      await holdKey(s, 2000);
      await waitFor(
        'the failure notice',
        async () => (await statuses(s.main, since)).includes('Transcription failed. The audio is saved in History.'),
        { timeoutMs: 20000 },
      );
      // The notice is on screen, not set on a hidden window.
      assert.equal(await mapState(s.windows.main), 'IsViewable');
      // Three attempts per segment, then the entry keeps the audio.
      assert.equal(s.mock.seen('transcription').length % 3, 0);
      assert.ok(s.mock.seen('transcription').length >= 3);
      assert.equal(s.mock.seen('chat').length, 0);
      const entries = history();
      assert.equal(entries.length, historyBefore + 1);
      assert.equal(entries[0].text, '');
      assert.equal(entries[0].rawText, '');
      await expectRecordingFile(s.pages.settings, entries[0].audioFilename, 1);
      assert.equal(s.text.text, '');
      await waitFor('the overlay hidden after the notice', async () => (await mapState(s.windows.main)) === 'IsUnMapped', {
        timeoutMs: 15000,
      });
    } finally {
      await storeKey('groq', 'mock-key');
    }
  });
});

describe('the program\'s own microphone grant', () => {
  // No fake permission prompt: the engine asks the program, and only its grant lets the page record.
  const s = programSession({ speech: SPEECH, fakeUi: false });

  it('records a held key and types the cleaned-up text', async () => {
    await s.fresh(chatAnswer(CLEANED));
    await holdKey(s, 2500);
    await s.text.waitForText('the cleaned-up text in the test window', (t) => t === CLEANED);
    assert.ok(s.mock.seen('transcription').length >= 1);
  });
});

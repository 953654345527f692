// Spoken questions on the real program, end to end: the question keyword said into the fake
// microphone, the answer from the mock provider server, shown in the overlay's answer panel or in
// the answer window, closed by the question settings' rule and shown again from the tray.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {
  chatAnswer,
  chooseTrayItem,
  clickElement,
  history,
  holdKey,
  invoked,
  keyDown,
  keyUp,
  mapState,
  pageText,
  programSession,
  readSetting,
  recordingFiles,
  sleep,
  statuses,
  transcriptAnswer,
  waitFor,
} from './lib/e2e.mjs';
import { activeWindow, netWmStates, property } from './lib/x11.mjs';

const SPOKEN = 'Sottovox, what is the capital of France?';
const ANSWER = 'Paris is the capital of France.';
const questionMode = (display, afterClose) => ({
  enabled: true,
  keywords: 'Sottovox',
  closeOnClickOutside: false,
  afterClose,
  autoCopy: false,
  answerDisplay: display,
  webSearch: false,
});

const PANEL = '[data-answer-panel]';
const PANEL_CLOSE = `${PANEL} button[aria-label="Close"]`;
const WINDOW_CLOSE = '[data-page="answer"] button[aria-label="Close"]';

const panelText = (s) => s.main.client.evaluate(`document.querySelector('${PANEL}')?.textContent ?? ''`);

// Asks the question by voice; answers what the case needs to compare with afterwards.
async function ask(s) {
  const before = { history: history().length, files: recordingFiles() };
  // The mock hears the keyword question and answers it; the speech itself is the same sentence.
  before.since = await s.fresh(transcriptAnswer(SPOKEN), chatAnswer(ANSWER));
  await holdKey(s, 2500);
  return before;
}

// What every answered question leaves behind: the model asked, nothing typed, no history entry,
// the recording removed, and the answer kept as the last one.
async function expectAnswered(s, before) {
  const [chat] = s.mock.seen('chat');
  assert.match(JSON.stringify(chat.body.messages), /what is the capital of France/);
  assert.deepEqual(await invoked(s.main, 'type_text').then((c) => c.filter((x) => x.at >= before.since)), []);
  assert.equal(s.text.text, '');
  await waitFor('the question\'s end', async () => JSON.stringify(readSetting('last-answer') ?? null).includes(ANSWER));
  assert.equal(history().length, before.history);
  await waitFor('the question\'s recording removed', async () => recordingFiles().length === before.files.length);
  assert.deepEqual(recordingFiles(), before.files);
}

describe('a spoken question answered in the overlay\'s answer panel', () => {
  const s = programSession({ speech: SPOKEN, settings: { 'question-mode': questionMode('overlay', 'hide') } });

  it('shows the question and its answer in the panel', async () => {
    const before = await ask(s);
    await waitFor('the answer in the panel', async () => (await panelText(s)).includes(ANSWER), { timeoutMs: 20000 });
    assert.match(await panelText(s), /what is the capital of France/);
    assert.equal(await mapState(s.windows.main), 'IsViewable');
    assert.equal(await mapState(s.windows.answer), 'IsUnMapped');
    await expectAnswered(s, before);
  });

  it('closes the panel on its close button, and the tray\'s "Last answer" opens it again', async () => {
    await clickElement(s.main, s.windows.main, PANEL_CLOSE);
    await waitFor('the overlay hidden', async () => (await mapState(s.windows.main)) === 'IsUnMapped');
    assert.equal(await panelText(s), '');
    await chooseTrayItem(s.program, 'Last answer');
    await waitFor('the last answer in the panel', async () => (await panelText(s)).includes(ANSWER), { timeoutMs: 10000 });
    assert.equal(await mapState(s.windows.main), 'IsViewable');
  });
});

// The session's window manager, found by the session the test runs in.
function windowManagerPid() {
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== 'openbox') continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environ.includes(`SV_SESSION_DIR=${process.env.SV_SESSION_DIR}`)) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error('no window manager of this session');
}

// Reading the answer gives the panel the keyboard focus. F8 pressed right then closes the panel
// and dictates into the window that was in front before the question, not into the overlay, also
// when the window manager hands the focus on only a while after the overlay is hidden.
describe('a dictation started while the answer panel has the focus', () => {
  const s = programSession({ speech: SPOKEN, settings: { 'question-mode': questionMode('overlay', 'hide') } });
  const DICTATED = 'Dictated after reading the answer.';

  for (const [name, wmPauseMs] of [
    ['types into the window in front before the question', 0],
    ['does so when the window manager moves the focus late', 600],
  ]) {
    it(name, async () => {
      await s.fresh(transcriptAnswer(SPOKEN), chatAnswer(ANSWER));
      await s.text.activate();
      await keyDown('F8');
      await waitFor('the overlay on screen', async () => (await mapState(s.windows.main)) === 'IsViewable');
      await sleep(2500);
      await keyUp('F8');
      await waitFor('the answer in the panel', async () => (await panelText(s)).includes(ANSWER), { timeoutMs: 20000 });
      // Read the answer: a click into its text.
      await clickElement(s.main, s.windows.main, `${PANEL} [data-answer-text]`);
      await waitFor('the panel with the focus', async () => (await activeWindow()) === s.windows.main);
      assert.equal(s.text.focused, false);

      const since = await s.fresh(transcriptAnswer('Dictated after reading.'), chatAnswer(DICTATED));
      const wm = wmPauseMs > 0 ? windowManagerPid() : 0;
      if (wm) process.kill(wm, 'SIGSTOP');
      try {
        await keyDown('F8');
        await sleep(wmPauseMs);
      } finally {
        if (wm) process.kill(wm, 'SIGCONT');
      }
      await waitFor('the recording under way', async () => (await statuses(s.main, since)).includes('Listening...'), {
        timeoutMs: 10000,
      });
      await sleep(2000);
      await keyUp('F8');

      const call = await waitFor(
        'the text handed to type_text',
        async () => (await invoked(s.main, 'type_text')).find((x) => x.at >= since),
        { timeoutMs: 30000 },
      );
      assert.equal(call.args.targetWindow, s.text.id, `the target: the test window ${s.text.id}, the overlay ${s.windows.main}`);
      await s.text.waitForText('the dictated text in the test window', (t) => t === DICTATED);
      assert.equal(await panelText(s), '');
      const shown = await statuses(s.main, since);
      assert.ok(!shown.some((t) => /window you started in is gone/.test(t ?? '')), `statuses: ${JSON.stringify(shown)}`);
      await waitFor('the overlay hidden again', async () => (await mapState(s.windows.main)) === 'IsUnMapped', {
        timeoutMs: 15000,
      });
    });
  }
});

// The answer window, closed by its close button: hidden, or minimised with a taskbar button.
const closeRules = [
  // afterClose, map state after closing, WM_STATE, in the taskbar (a withdrawn window has none)
  ['hide', 'IsUnMapped', /Withdrawn|not found/, undefined],
  ['keep', 'IsUnMapped', /Iconic/, true],
];

for (const [afterClose, mapped, wmState, inTaskbar] of closeRules) {
  describe(`a spoken question answered in the answer window (afterClose "${afterClose}")`, () => {
    const s = programSession({ speech: SPOKEN, settings: { 'question-mode': questionMode('window', afterClose) } });

    it('shows the answer in the answer window and hides the overlay', async () => {
      const before = await ask(s);
      await waitFor('the answer window on screen', async () => (await mapState(s.windows.answer)) === 'IsViewable', {
        timeoutMs: 20000,
      });
      await waitFor('the answer in the answer window', async () => (await pageText(s.pages.answer)).includes(ANSWER), {
        timeoutMs: 20000,
      });
      assert.match(await pageText(s.pages.answer), /what is the capital of France/);
      await waitFor('the overlay hidden', async () => (await mapState(s.windows.main)) === 'IsUnMapped');
      await expectAnswered(s, before);
    });

    it(`closing it ${afterClose === 'hide' ? 'hides it' : 'minimises it with a taskbar button'}`, async () => {
      await clickElement(s.pages.answer, s.windows.answer, WINDOW_CLOSE);
      await waitFor(`the answer window ${mapped}`, async () => (await mapState(s.windows.answer)) === mapped);
      await waitFor(`WM_STATE ${wmState}`, async () => wmState.test(await property(s.windows.answer, 'WM_STATE')));
      if (inTaskbar === undefined) return;
      const states = await netWmStates(s.windows.answer);
      assert.equal(!states.includes('_NET_WM_STATE_SKIP_TASKBAR'), inTaskbar, `states: ${states}`);
    });

    it('shows the answer again from the tray\'s "Last answer"', async () => {
      await chooseTrayItem(s.program, 'Last answer');
      await waitFor('the answer window on screen again', async () => (await mapState(s.windows.answer)) === 'IsViewable');
      assert.ok((await pageText(s.pages.answer)).includes(ANSWER));
    });
  });
}

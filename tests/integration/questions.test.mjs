// Spoken questions on the real program, end to end: the question keyword said into the fake
// microphone, the answer from the mock provider server, shown in the overlay's answer panel or in
// the answer window, closed by the question settings' rule and shown again from the tray.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  chatAnswer,
  chooseTrayItem,
  clickElement,
  history,
  holdKey,
  invoked,
  mapState,
  pageText,
  programSession,
  readSetting,
  recordingFiles,
  transcriptAnswer,
  waitFor,
} from './lib/e2e.mjs';
import { netWmStates, property } from './lib/x11.mjs';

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

// Events to one window reach its page while the page is connected, and fail once its renderer
// has ended, so that the back end's fallback acts instead: here, closing the answer window.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Program, bridgeCall, sleep, waitFor } from './lib/program.mjs';
import { activeWindow, info, tool } from './lib/x11.mjs';

// Records the signals that reach a page, from its channel transport, leaving the page's own
// receiver in place; answers whether the page had connected its bridge.
const PROBE = `(() => {
  const t = qt.webChannelTransport;
  window.__events = [];
  const own = t.onmessage;
  t.onmessage = (m) => {
    const message = typeof m.data === 'string' ? JSON.parse(m.data) : m.data;
    const name = message && message.args && message.args[0];
    if (message && message.type === 1 && typeof name === 'string') window.__events.push(name);
    return own && own.call(t, m);
  };
  return typeof own === 'function';
})()`;

describe('events to one window', () => {
  let program;
  let windows;
  let pages;

  before(async () => {
    program = await Program.start();
    windows = await program.windows();
    pages = await program.pages();
    // The answer page connects its bridge once it has started.
    await waitFor('the answer page connected', () => pages.answer.client.evaluate('!!qt.webChannelTransport.onmessage'));
  });

  after(async () => {
    await program?.kill();
  });

  const showAnswer = async () => {
    assert.deepEqual(await bridgeCall(pages.settings.client, 'show_answer_window'), { ok: true, value: null });
    await waitFor('"answer" shown', async () => (await info(windows.answer)).mapState === 'IsViewable');
    await waitFor('"answer" focused', async () => (await activeWindow()) === windows.answer);
  };

  it('hands a close of "answer" to its page while the page is connected', async () => {
    assert.equal(await pages.answer.client.evaluate(PROBE), true);
    await showAnswer();
    await tool('xdotool', ['key', '--clearmodifiers', 'alt+F4']);
    await waitFor('"answer-close-requested" on the answer page', async () =>
      (await pages.answer.client.evaluate('window.__events')).includes('answer-close-requested'));
    // The page closes its window by its own rule (hidden, or minimized).
    await waitFor('"answer" closed by its page', async () => (await info(windows.answer)).mapState === 'IsUnMapped');
  });

  it('hides "answer" itself when the answer page\'s renderer has ended', async () => {
    // The renderer ends without answering; its page no longer acts on its window.
    pages.answer.client.send('Page.crash').catch(() => {});
    await sleep(1000);
    await showAnswer();
    await tool('xdotool', ['key', '--clearmodifiers', 'alt+F4']);
    await waitFor('"answer" hidden by the back end', async () => (await info(windows.answer)).mapState === 'IsUnMapped');
    assert.equal(program.exitState, null, program.output);
  });
});

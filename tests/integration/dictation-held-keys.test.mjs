// People start the next sentence while the last one is still being inserted. A held key of one of
// the program's shortcuts gives the X server's keyboard to the program's own grab until it comes
// up: keys typed meanwhile would reach the grab instead of the window. The insertion waits for the
// key, then puts the text into the window the dictation started in, typed or pasted.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  TextWindow,
  chatAnswer,
  holdKey,
  invoked,
  keyDown,
  keyUp,
  programSession,
  sleep,
  waitFor,
} from './lib/e2e.mjs';
import { activeWindow, tool } from './lib/x11.mjs';

const SPEECH = 'Hello, this is the first sentence of two.';
const SHORT = 'The first sentence, typed.';
// More than 280 characters: the automatic choice pastes it.
const LONG = 'The first sentence, pasted because it is long. '.repeat(7).trim();

describe('a dictation inserted while a key of a shortcut is held', () => {
  const s = programSession({
    speech: SPEECH,
    settings: { 'feature-shortcuts': { toggle_grammar: 'CommandOrControl+Alt+KeyG' } },
  });
  let other;
  before(async () => {
    other = await TextWindow.start('Sottovox window in front meanwhile');
  });
  after(() => other?.close());

  const cases = [
    // what is held, the keys, the cleaned-up text, how it is inserted
    ['the push-to-talk key pressed again', 'F8', SHORT, 'typed'],
    ['the push-to-talk key pressed again', 'F8', LONG, 'pasted'],
    ['the feature shortcut Ctrl+Alt+G', 'ctrl+alt+g', SHORT, 'typed'],
    ['the feature shortcut Ctrl+Alt+G', 'ctrl+alt+g', LONG, 'pasted'],
  ];
  for (const [what, keys, text, how] of cases) {
    it(`waits while ${what} is held, then inserts the text ${how} into the window it started in`, async () => {
      assert.ok(LONG.length > 280);
      const since = await s.fresh(chatAnswer(text));
      other.clear();

      await holdKey(s, 2000);
      await sleep(300);
      await keyDown(keys);
      try {
        await waitFor('type_text called', async () =>
          (await invoked(s.main, 'type_text')).some((call) => call.at >= since), { timeoutMs: 20000 });
        // Another window comes to the front meanwhile.
        await waitFor('the other window in front', async () => {
          await tool('xdotool', ['windowactivate', String(other.id)]).catch(() => {});
          return (await activeWindow()) === other.id;
        }, { timeoutMs: 10000 });
        await sleep(1500);
        assert.equal(s.text.text, '', 'typed while the key is held');
        assert.equal(other.text, '');
      } finally {
        await keyUp(keys);
      }

      await s.text.waitForText('the text in the window the dictation started in', (t) => t.length >= text.length);
      await sleep(500);
      assert.equal(s.text.text, text);
      assert.equal(other.text, '');
      // The held press started no second dictation.
      assert.equal((await invoked(s.main, 'type_text')).filter((call) => call.at >= since).length, 1);
      assert.equal(s.mock.seen('chat').length, 1);
    });
  }
});

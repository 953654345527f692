// Typing more different characters the layout lacks than the keymap has free keys for: keys are
// bound anew while the text is typed, and every program on the desktop reloads its keymap each
// time. Runs in a session of its own: the window manager is busy with those reloads for a while.
import { before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { insertionSession, lackingText, unusedKeycodes } from './tools/insert_target.mjs';

describe('typing more different characters than there are free keys', () => {
  const session = insertionSession();
  let spareKeys;

  before(async () => {
    spareKeys = await unusedKeycodes();
  });

  // A key is bound anew while the target may still have key events of its last symbol queued: the
  // target must read each of them with the symbol it was pressed for.
  it('inserts 200 characters of 54 different ones the layout lacks into the target window, exactly', async () => {
    const text = lackingText(200, 54);
    assert.ok(spareKeys < 54, `the keymap has ${spareKeys} free keys: every character fits`);
    const { target, typeText } = session;
    await target.activate();
    target.clear();
    assert.deepEqual(await typeText({ text, targetWindow: target.id }), { ok: true, value: 'type' });
    assert.equal(await target.expectText(text), text);
  });
});

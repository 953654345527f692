// Shortcuts that another program holds already: the real program sees the X server's refusal of
// its grab at start-up and in update_hotkey, instead of answering success for a dead key.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Program, bridgeCall, waitFor } from './lib/program.mjs';
import { holdKey } from './lib/x11.mjs';

describe('shortcuts held by another program', () => {
  const held = [];
  let program;
  after(async () => {
    await program?.kill();
    for (const key of held) await key.release();
  });

  it('reports the held push-to-talk key at start-up and refuses a held combination', async () => {
    held.push(await holdKey('F8'));
    const ctrlF9 = await holdKey('F9', 'ctrl');
    held.push(ctrlF9);

    program = await Program.start();
    const pages = await program.pages();
    await waitFor('the failed registration on standard error', () =>
      program.output.includes('Failed to register global shortcut: '),
    );
    assert.match(
      program.output,
      /^Failed to register global shortcut: The shortcut F8 is already in use by another application$/m,
    );

    const call = (name, args) => bridgeCall(pages.settings.client, name, args);
    assert.deepEqual(await call('update_hotkey', { newShortcut: 'CommandOrControl+F9' }), {
      ok: false,
      value: 'The shortcut Ctrl+F9 is already in use by another application',
    });
    // Once the other program lets go, the same combination is ours.
    await ctrlF9.release();
    held.splice(held.indexOf(ctrlF9), 1);
    assert.deepEqual(await call('update_hotkey', { newShortcut: 'CommandOrControl+F9' }), { ok: true, value: null });
  });
});

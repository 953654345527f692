// Text insertion and window information in the real program under conditions of real desktops:
// Caps Lock on, Shift still held when the text comes, a program upgraded while it runs.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { sleep } from './lib/program.mjs';
import { tool } from './lib/x11.mjs';
import { InsertTarget, insertionSession } from './tools/insert_target.mjs';

const capsLockOn = async () => /Caps Lock:\s+on/.test(await tool('xset', ['q']));

describe('insertion with Caps Lock on and keys held', () => {
  const session = insertionSession();
  const { typeText } = session;

  // Restores the user's Caps Lock state however the case ended.
  async function withCapsLock(body) {
    if (!(await capsLockOn())) await tool('xdotool', ['key', 'Caps_Lock']);
    try {
      assert.ok(await capsLockOn());
      await body();
      assert.ok(await capsLockOn(), 'Caps Lock is still on');
    } finally {
      if (await capsLockOn()) await tool('xdotool', ['key', 'Caps_Lock']);
    }
  }

  const text = 'Hello World, Straße 42 — OK?';
  const long = `${text} `.repeat(12).trimEnd(); // over 280 characters: pasted

  for (const [what, args, answer, received] of [
    ['typed', { text, method: 'type' }, 'type', text],
    ['pasted', { text: long }, 'paste', long],
  ]) {
    it(`inserts a text ${what} exactly with Caps Lock on and leaves it on`, async () => {
      const { target } = session;
      await target.activate();
      target.clear();
      await withCapsLock(async () => {
        assert.deepEqual(await typeText({ ...args, targetWindow: target.id }), { ok: true, value: answer });
        assert.equal(await target.expectText(received), received);
      });
    });
  }

  it('waits for a Shift the user still holds, then types the exact text with Caps Lock on', async () => {
    const { target } = session;
    await target.activate();
    target.clear();
    await withCapsLock(async () => {
      await tool('xdotool', ['keydown', 'shift']);
      let released = false;
      try {
        const answer = typeText({ text, method: 'type', targetWindow: target.id });
        await sleep(1000);
        assert.equal(target.text, '', 'nothing is typed while Shift is down');
        await tool('xdotool', ['keyup', 'shift']);
        released = true;
        assert.deepEqual(await answer, { ok: true, value: 'type' });
      } finally {
        if (!released) await tool('xdotool', ['keyup', 'shift']);
      }
      assert.equal(await target.expectText(text), text);
    });
  });

  it('names a program whose executable was replaced while it runs by its plain name', async () => {
    const file = InsertTarget.copyTool('upgraded-editor');
    const running = await InsertTarget.start('Editor before the upgrade', { executable: file });
    session.others.push(running);
    // A package upgrade writes the new file beside the old one and renames it over.
    fs.copyFileSync(file, `${file}.new`);
    fs.renameSync(`${file}.new`, file);
    assert.equal(fs.readlinkSync(`/proc/${running.child.pid}/exe`), `${path.resolve(file)} (deleted)`);
    await running.activate();
    assert.deepEqual(await session.call('foreground_app'), {
      ok: true,
      value: { exe: 'upgraded-editor', title: 'Editor before the upgrade', hwnd: running.id },
    });
  });
});

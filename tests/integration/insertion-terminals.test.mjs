// Long dictations into real terminal emulators from Debian, inserted by the running program:
// LXTerminal pastes with Ctrl+Shift+V; xterm and rxvt-unicode paste the clipboard with neither
// Ctrl+V nor Ctrl+Shift+V, so the text is typed there (with Caps Lock on, as users have it).
// Each terminal runs `cat` into a file with the terminal in raw input, so the file holds exactly
// what the terminal sent.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { sleep, waitFor } from './lib/program.mjs';
import { activeWindow, tool, windowIdsOf } from './lib/x11.mjs';
import { insertionSession } from './tools/insert_target.mjs';

// More than 280 characters, with a line break: the automatic choice pastes it.
function dictation() {
  const sentence = 'Please move the meeting to Thursday at 10:30, and bring the Q3 figures (ä, €). ';
  let text = '';
  while (text.length < 600) text += sentence;
  return `${text.trimEnd()}\nThanks, Anna`;
}

async function clientList() {
  const out = await tool('xprop', ['-root', '_NET_CLIENT_LIST']);
  return (out.match(/0x[0-9a-f]+/g) ?? []).map(Number);
}

class Terminal {
  static async start(name, command) {
    const file = path.join(process.env.SV_SESSION_DIR, `${name}-received`);
    fs.writeFileSync(file, '');
    const child = spawn(command[0], [...command.slice(1), '-e', 'sh', '-c', `stty raw -echo; exec cat > '${file}'`], {
      stdio: 'ignore',
      env: { ...process.env, LC_ALL: 'C.UTF-8' },
    });
    const terminal = new Terminal(child, file);
    // Toolkits make helper windows too: the terminal is the one the window manager manages.
    terminal.id = await waitFor(`the ${name} window`, async () => {
      const managed = await clientList();
      return (await windowIdsOf(child.pid)).find((id) => managed.includes(id));
    }, { timeoutMs: 20000 });
    // `cat` runs once the shell set the terminal up: nothing typed before is lost.
    await sleep(1000);
    return terminal;
  }

  constructor(child, file) {
    this.child = child;
    this.file = file;
  }

  get received() {
    return fs.readFileSync(this.file, 'utf8');
  }

  async activate() {
    await waitFor('the terminal in front', async () => {
      await tool('xdotool', ['windowactivate', String(this.id)]).catch(() => {});
      return (await activeWindow()) === this.id;
    }, { timeoutMs: 15000 });
  }

  close() {
    this.child.kill();
  }
}

const capsLockOn = async () => /Caps Lock:\s+on/.test(await tool('xset', ['q']));

describe('long dictations into terminal emulators', () => {
  const session = insertionSession();
  const terminals = [];
  after(() => terminals.forEach((t) => t.close()));

  // A terminal reads a line end as Return (CR); the terminal's line discipline makes it LF here.
  const expected = dictation().replace(/\n/g, '\r');

  it('pastes into LXTerminal with Ctrl+Shift+V', async () => {
    const terminal = await Terminal.start('lxterminal', ['lxterminal', '--no-remote']);
    terminals.push(terminal);
    await session.target.activate();
    const answer = await session.typeText({ text: dictation(), targetWindow: terminal.id });
    assert.deepEqual(answer, { ok: true, value: 'paste' });
    await waitFor('the text in LXTerminal', () => terminal.received.length >= expected.length, { timeoutMs: 20000 })
      .catch(() => {});
    assert.equal(terminal.received, expected);
  });

  for (const [name, command] of [
    ['xterm', ['xterm']],
    ['rxvt-unicode', ['urxvt']],
  ]) {
    it(`types into ${name}, which pastes with neither key, with Caps Lock on and left on`, async () => {
      const terminal = await Terminal.start(name, command);
      terminals.push(terminal);
      await terminal.activate();
      await tool('xdotool', ['key', 'Caps_Lock']);
      try {
        assert.ok(await capsLockOn());
        const answer = await session.typeText({ text: dictation(), targetWindow: terminal.id });
        assert.deepEqual(answer, { ok: true, value: 'type' });
        await waitFor(`the text in ${name}`, () => terminal.received.length >= expected.length, { timeoutMs: 30000 })
          .catch(() => {});
        assert.equal(terminal.received, expected);
        assert.ok(await capsLockOn(), 'Caps Lock is still on');
      } finally {
        if (await capsLockOn()) await tool('xdotool', ['key', 'Caps_Lock']);
      }
    });
  }
});

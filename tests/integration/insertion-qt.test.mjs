// Typing into a Qt 5 program (FeatherPad, a Debian text editor) with the US layout: a capital
// letter right before a character the layout lacks. That character needs a spare key, and Qt
// reloads its keymap when the key is bound, reading the modifier state anew from the server: a
// binding that overtook the Shift+letter still on its way typed the capital small.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Program, bridgeCall, sleep, waitFor } from './lib/program.mjs';
import { activeWindow, tool, windowIdsOf } from './lib/x11.mjs';

// FeatherPad editing one file; what it holds is read back by saving it (Ctrl+S).
class FeatherPad {
  static async start(file) {
    fs.writeFileSync(file, '');
    const child = spawn('featherpad', [file], { stdio: 'ignore' });
    let failed;
    child.on('error', (error) => (failed = error));
    const pad = new FeatherPad(child, file);
    pad.id = await waitFor('the FeatherPad window', async () => {
      if (failed) throw new Error(`featherpad (Debian package featherpad) cannot be started: ${failed.message}`);
      const out = await tool('xprop', ['-root', '_NET_CLIENT_LIST']);
      const managed = (out.match(/0x[0-9a-f]+/g) ?? []).map(Number);
      return (await windowIdsOf(child.pid)).find((id) => managed.includes(id));
    }, { timeoutMs: 20000 });
    return pad;
  }

  constructor(child, file) {
    this.child = child;
    this.file = file;
    this.exited = new Promise((resolve) => child.on('exit', resolve));
  }

  async activate() {
    await waitFor('FeatherPad in front', async () => {
      await tool('xdotool', ['windowactivate', String(this.id)]).catch(() => {});
      await sleep(200);
      return (await activeWindow()) === this.id;
    }, { timeoutMs: 15000 });
  }

  // Empties the document (the window in front must be this one).
  async clear() {
    await tool('xdotool', ['key', '--clearmodifiers', 'ctrl+a', 'Delete']);
  }

  // Saves the document and answers its text; FeatherPad ends a saved file with a line break.
  async saved() {
    fs.writeFileSync(this.file, 'not saved yet');
    await tool('xdotool', ['key', '--clearmodifiers', 'ctrl+s']);
    const text = await waitFor('FeatherPad to save the file', () => {
      const content = fs.readFileSync(this.file, 'utf8');
      return content === 'not saved yet' ? null : content;
    }, { timeoutMs: 10000 });
    return text.replace(/\n$/, '');
  }

  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill();
      await this.exited;
    }
  }
}

describe('typing into a Qt 5 program with the US layout', () => {
  let program;
  let settings;
  let pad;
  before(async () => {
    program = await Program.start();
    await program.windows();
    settings = (await program.pages()).settings.client;
    pad = await FeatherPad.start(path.join(process.env.SV_SESSION_DIR, 'featherpad.txt'));
  });
  after(async () => {
    await pad?.close();
    await program?.kill();
  });

  // Capitals (typed with Shift) right before characters the US layout lacks (typed on spare keys).
  const texts = ['Grüße aus Zürich', 'Ärger mit Öl in Köln', 'ÖL É', 'Zoë Ångström, Ñandú', 'A€B Çà Lé'];
  for (const text of texts) {
    for (const attempt of [1, 2, 3]) {
      it(`types "${text}" exactly (run ${attempt})`, async () => {
        await pad.activate();
        await pad.clear();
        const answer = await bridgeCall(settings, 'type_text', {
          text,
          pressEnterAtEnd: false,
          method: 'type',
          targetWindow: pad.id,
        });
        assert.deepEqual(answer, { ok: true, value: 'type' });
        // Past the typing: the pool gives its keys back a while after the last key.
        await sleep(300);
        assert.equal(await pad.saved(), text);
      });
    }
  }
});

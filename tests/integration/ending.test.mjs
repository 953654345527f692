// The program's orderly end: SIGTERM, SIGINT and SIGHUP end it like the tray's "Quit" (exit 0, no
// single-instance socket left behind), and the clipboard it owns outlives it when a clipboard
// manager runs (ICCCM SAVE_TARGETS; Xfce's settings daemon is the manager here), whether a page
// or the text insertion wrote it.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import { Program, bridgeCall, waitFor } from './lib/program.mjs';
import { selectionOwner, windowIdsOf } from './lib/x11.mjs';

const run = promisify(execFile);
const SOCKET = path.join(process.env.XDG_RUNTIME_DIR, 'com.kelvara.sottovox', 'instance.sock');

async function clipboardText() {
  try {
    const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o', '-t', 'UTF8_STRING'], { timeout: 5000 });
    return stdout;
  } catch {
    return null; // nobody owns the clipboard
  }
}

async function startProgram() {
  const program = await Program.start();
  await program.windows();
  const pages = await program.pages();
  assert.ok(fs.existsSync(SOCKET), 'the running instance listens on its socket');
  // A test's channel that opens while the page's own is still connecting can lose its answer;
  // the commands used here may run twice, so a call that gets no answer is made again.
  const call = async (name, args) => {
    for (let attempt = 1; ; attempt++) {
      let timer;
      const answer = await Promise.race([
        bridgeCall(pages.answer.client, name, args),
        new Promise((resolve) => (timer = setTimeout(() => resolve(null), 8000))),
      ]);
      clearTimeout(timer);
      if (answer) return answer;
      if (attempt === 3) throw new Error(`${name} got no answer`);
    }
  };
  return { program, call };
}

// The clipboard as the text insertion leaves it when the target window is gone: the program's
// own X11 clipboard owns it.
async function leaveTextForPasting({ call }, text) {
  assert.deepEqual(await call('type_text', { text, pressEnterAtEnd: false, targetWindow: 0x7ffffff1 }), {
    ok: true,
    value: 'clipboard',
  });
}

// The clipboard as a page's copy leaves it: the toolkit's clipboard owns it.
async function copyFromPage({ call }, text) {
  assert.deepEqual(await call('plugin:clipboard-manager|write_text', { text }), { ok: true, value: null });
}

async function endBy({ program }, signal) {
  const ownWindows = await windowIdsOf(program.pid);
  for (const client of program.clients) client.close();
  program.clients = [];
  program.child.kill(signal);
  const { code, signal: killedBy } = await program.waitForExit();
  assert.deepEqual({ code, signal: killedBy }, { code: 0, signal: null }, program.output);
  assert.equal(fs.existsSync(SOCKET), false, 'no single-instance socket is left behind');
  assert.doesNotMatch(program.output, /could not be handed/);
  return ownWindows;
}

describe('ending on a signal', () => {
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    it(`${signal} ends the program with exit code 0 and removes its socket`, async () => {
      const running = await startProgram();
      await endBy(running, signal);
    });
  }
});

describe('the clipboard at the end', () => {
  let manager;
  let managerEnded;

  after(async () => {
    // xfsettingsd may take its time over an orderly end; the test has no use for one.
    if (manager && manager.exitCode === null) {
      manager.kill('SIGKILL');
      await managerEnded;
    }
  });

  it('without a clipboard manager the program ends at once, and its clipboard with it', async () => {
    assert.equal(await selectionOwner('CLIPBOARD_MANAGER'), 0);
    const running = await startProgram();
    await leaveTextForPasting(running, 'Gone with the program');
    assert.equal(await clipboardText(), 'Gone with the program');
    const started = Date.now();
    await endBy(running, 'SIGTERM');
    assert.ok(Date.now() - started < 2500, 'the end does not wait for a manager that is not there');
    assert.equal(await selectionOwner('CLIPBOARD'), 0);
  });

  describe('with a clipboard manager (xfsettingsd)', () => {
    before(async () => {
      const log = fs.openSync(path.join(process.env.SV_SESSION_DIR, 'xfsettingsd.log'), 'w');
      manager = spawn('xfsettingsd', ['--no-daemon'], { stdio: ['ignore', log, log] });
      managerEnded = new Promise((resolve) => manager.on('exit', resolve));
      await waitFor('xfsettingsd to own CLIPBOARD_MANAGER', async () => (await selectionOwner('CLIPBOARD_MANAGER')) !== 0);
    });

    for (const [who, write, signal] of [
      ['the text insertion', leaveTextForPasting, 'SIGTERM'],
      ['a page', copyFromPage, 'SIGINT'],
    ]) {
      it(`hands the text that ${who} left on the clipboard to the manager (${signal})`, async () => {
        const running = await startProgram();
        const text = `Left by ${who}: ä€😀 жизнь`;
        await write(running, text);
        assert.equal(await clipboardText(), text);
        const ownWindows = await endBy(running, signal);
        const owner = await selectionOwner('CLIPBOARD');
        assert.notEqual(owner, 0, 'the manager owns the clipboard now');
        assert.equal(ownWindows.includes(owner), false);
        assert.equal(await clipboardText(), text);
      });
    }

    it('hands nothing over when another program took the clipboard after the program wrote it', async () => {
      const running = await startProgram();
      await leaveTextForPasting(running, 'Replaced before the end');
      const other = spawn('xclip', ['-selection', 'clipboard', '-i', '-quiet'], { stdio: ['pipe', 'ignore', 'ignore'] });
      const otherEnded = new Promise((resolve) => other.on('exit', resolve));
      other.stdin.end('Copied elsewhere');
      try {
        await waitFor('xclip to own the clipboard', async () => (await clipboardText()) === 'Copied elsewhere');
        const otherOwner = await selectionOwner('CLIPBOARD');
        await endBy(running, 'SIGTERM');
        assert.equal(await selectionOwner('CLIPBOARD'), otherOwner, 'the other program still owns the clipboard');
        assert.equal(await clipboardText(), 'Copied elsewhere');
      } finally {
        other.kill();
        await otherEnded;
      }
    });
  });
});

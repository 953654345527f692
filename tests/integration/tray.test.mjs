// The tray icon sits in the desktop's tray host; its "Quit" ends the program with exit code 0 and
// takes the single-instance socket with it.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Program, sleep, waitFor } from './lib/program.mjs';
import { info, tool, windowIdsOf } from './lib/x11.mjs';

async function mappedWindows(pid) {
  const result = [];
  for (const id of await windowIdsOf(pid)) {
    const g = await info(id).catch(() => null);
    if (g && g.mapState === 'IsViewable') result.push({ id, ...g });
  }
  return result;
}

async function trayIcon(program, own) {
  return (await mappedWindows(program.pid)).find((w) => !own.has(w.id) && w.width <= 64 && w.height <= 64 && w.y < 64);
}

describe('tray', () => {
  let program;
  let trayHost;
  after(async () => {
    await program?.kill();
    trayHost?.kill();
  });

  it('starts without a tray host, and the icon appears once a host does', async () => {
    // The session's own tray host goes away first.
    const hosts = (await tool('xdotool', ['search', '--classname', 'trayer'])).split('\n').filter(Boolean);
    for (const id of hosts) {
      const pid = Number((await tool('xdotool', ['getwindowpid', id])).trim());
      if (pid) process.kill(pid);
    }
    await waitFor('no tray host', async () => {
      try {
        await tool('xdotool', ['search', '--classname', 'trayer']);
        return false;
      } catch {
        return true;
      }
    });

    program = await Program.start({ devtools: false });
    const windows = await program.windows();
    const own = new Set(Object.values(windows));
    await sleep(1000);
    assert.equal(program.exitState, null, program.output);
    assert.equal(await trayIcon(program, own), undefined);

    trayHost = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '24',
      '--SetDockType', 'true', '--SetPartialStrut', 'true', '--transparent', 'false'], { stdio: 'ignore' });
    await waitFor('the tray icon in the new tray host', () => trayIcon(program, own));
    await program.kill();
    program = null;
  });

  it('ends the program with exit code 0 from the tray menu\'s "Quit"', async () => {
    program = await Program.start({ devtools: false });
    const windows = await program.windows();
    const own = new Set(Object.values(windows));

    // The icon is a small window of ours that trayer embeds at the top right.
    const icon = await waitFor('the tray icon in trayer', () => trayIcon(program, own));
    await tool('xdotool', ['mousemove', String(icon.x + icon.width / 2), String(icon.y + icon.height / 2)]);
    await sleep(200);
    await tool('xdotool', ['click', '3']);

    // The menu pops up below the icon with "Last answer", "Settings", "Quit" from the top.
    const menu = await waitFor('the tray menu', async () =>
      (await mappedWindows(program.pid)).find((w) => !own.has(w.id) && w.id !== icon.id && w.height > 40),
    );
    const quitY = menu.y + Math.round((menu.height * 5) / 6);
    await tool('xdotool', ['mousemove', String(menu.x + Math.round(menu.width / 2)), String(quitY)]);
    await sleep(300);
    await tool('xdotool', ['click', '1']);

    const { code, signal } = await program.waitForExit();
    assert.deepEqual({ code, signal }, { code: 0, signal: null }, program.output);
    assert.equal(fs.existsSync(path.join(process.env.XDG_RUNTIME_DIR, 'com.kelvara.sottovox', 'instance.sock')), false);
  });
});

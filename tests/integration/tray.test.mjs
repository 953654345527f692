// The tray icon sits in the desktop's tray host; its "Quit" ends the program with exit code 0.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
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

describe('tray', () => {
  let program;
  after(async () => {
    await program?.kill();
  });

  it('ends the program with exit code 0 from the tray menu\'s "Quit"', async () => {
    program = await Program.start({ devtools: false });
    const windows = await program.windows();
    const own = new Set(Object.values(windows));

    // The icon is a small window of ours that trayer embeds at the top right.
    const icon = await waitFor('the tray icon in trayer', async () =>
      (await mappedWindows(program.pid)).find((w) => !own.has(w.id) && w.width <= 64 && w.height <= 64 && w.y < 64),
    );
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
  });
});

// One running instance: a second launch hands over and ends with 0 while the running one brings
// "settings" forward; closing "settings" only hides it; a killed instance leaves nothing that
// stops the next start; a restart whose new process cannot start keeps this the one instance.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Program, bridgeCall, waitFor } from './lib/program.mjs';
import { SESSION, startCopy } from './lib/updates.mjs';
import { activeWindow, info, tool, windowIdsOf } from './lib/x11.mjs';

describe('single instance', () => {
  const started = [];
  const start = async (options) => {
    const program = await Program.start(options);
    started.push(program);
    return program;
  };

  after(async () => {
    for (const program of started) await program.kill();
  });

  it('hides "settings" on close and brings it forward on a second launch, which ends with 0', async () => {
    const first = await start();
    const windows = await first.windows();
    await waitFor('"settings" focused', async () => (await activeWindow()) === windows.settings);

    // The window manager's close (Alt+F4) asks the window to close. Under load the window
    // manager can still be handing the focus over when the key comes, and then drops it: the
    // user would press again, and so does the test.
    const hidden = async () => (await info(windows.settings)).mapState === 'IsUnMapped';
    for (let attempt = 1; ; attempt++) {
      await tool('xdotool', ['key', '--clearmodifiers', 'alt+F4']);
      try {
        await waitFor('"settings" hidden', hidden, { timeoutMs: 8000 });
        break;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
    assert.equal(first.exitState, null, 'the program keeps running');

    const second = await start({ args: ['--some-flag', 'file.txt'], devtools: false });
    const { code, signal } = await second.waitForExit();
    assert.deepEqual({ code, signal }, { code: 0, signal: null }, second.output);
    assert.deepEqual(await windowIdsOf(second.pid), []);

    await waitFor('"settings" shown again', async () => (await info(windows.settings)).mapState === 'IsViewable');
    await waitFor('"settings" focused again', async () => (await activeWindow()) === windows.settings);
  });

  it('starts again after the running instance was killed', async () => {
    for (const program of started) await program.kill();
    const first = await start({ devtools: false });
    await first.windows();
    await first.kill('SIGKILL');

    const next = await start({ devtools: false });
    const windows = await next.windows();
    assert.equal((await info(windows.settings)).mapState, 'IsViewable');
    assert.equal(next.exitState, null, next.output);
  });

  it('stays the one instance when a restart cannot start the program again', async () => {
    for (const program of started) await program.kill();
    // Run from a copy, which then gives way to a file that cannot be run: it names an
    // interpreter that does not exist, so the new process fails to start.
    const exe = path.join(SESSION, 'restart', 'sottovox');
    const first = await startCopy(exe);
    started.push(first);
    const windows = await first.windows();
    const pages = await first.pages();
    fs.rmSync(exe);
    fs.writeFileSync(exe, '#!/nonexistent/interpreter\n', { mode: 0o755 });

    assert.deepEqual(await bridgeCall(pages.settings.client, 'plugin:process|restart', {}), {
      ok: false,
      value: 'the program could not be started again: execv: No such file or directory',
    });
    assert.deepEqual(await bridgeCall(pages.settings.client, 'plugin:window|hide', {}), { ok: true, value: null });
    await waitFor('"settings" hidden', async () => (await info(windows.settings)).mapState === 'IsUnMapped');

    const second = await start({ devtools: false });
    const { code, signal } = await second.waitForExit();
    assert.deepEqual({ code, signal }, { code: 0, signal: null }, second.output);
    assert.deepEqual(await windowIdsOf(second.pid), []);
    await waitFor('"settings" shown again', async () => (await info(windows.settings)).mapState === 'IsViewable');
    assert.equal(first.exitState, null, first.output);
  });
});

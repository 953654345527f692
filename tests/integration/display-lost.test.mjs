// The X server goes away under the running program (a logout, a crashed server): the program
// ends without a crash, with exit status 1 and one line that says why.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { Program, waitFor } from './lib/program.mjs';

const run = promisify(execFile);

// A display of the test's own, so that the session's stays for everything else.
async function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    ended.then(() => reject(new Error('Xvfb did not start')));
  });
  return { server, ended, display: `:${number}` };
}

async function windowCount(display, pid) {
  try {
    const { stdout } = await run('xdotool', ['search', '--all', '--pid', String(pid)], {
      env: { ...process.env, DISPLAY: display },
      timeout: 5000,
    });
    return stdout.split('\n').filter(Boolean).length;
  } catch {
    return 0;
  }
}

describe('the display goes away', () => {
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    it(`ends the program with exit status 1 and no crash when the X server ends by ${signal}`, async () => {
      const { server, ended, display } = await startDisplay();
      const program = await Program.start({ env: { DISPLAY: display }, devtools: false });
      try {
        // The three windows exist, so every thread of the program has its display connection.
        await waitFor('the program\'s windows on its display', async () => {
          if (program.exitState) throw new Error(`the program ended: ${program.output}`);
          return (await windowCount(display, program.pid)) >= 3;
        });
        server.kill(signal);
        await ended;
        const { code, signal: killedBy } = await program.waitForExit();
        assert.deepEqual({ code, signal: killedBy }, { code: 1, signal: null }, program.output);
        assert.match(program.output, /^The X display went away: Sottovox ends\.$/m);
      } finally {
        await program.kill();
        if (server.exitCode === null && server.signalCode === null) server.kill('SIGKILL');
      }
    });
  }
});

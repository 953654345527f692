// What a start writes to standard error: the rendering line and nothing of Qt WebEngine's own
// set-up report, unless the user's own logging rules ask for it.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Program, sleep, waitFor } from './lib/program.mjs';

// Starts the program without the DevTools endpoint (whose address Chromium would print), waits
// until "settings" is shown and a moment more, and answers what it wrote.
async function startOutput(env) {
  const program = await Program.start({ env, devtools: false });
  try {
    await program.windows();
    await waitFor('the rendering line', () => program.output.includes('Rendering: '));
    await sleep(2000);
    return program.output;
  } finally {
    await program.kill('SIGTERM');
  }
}

const REPORT = 'qt.webenginecontext:';
// The report goes on over further lines of its own.
const REPORT_BODY = 'Init Parameters:';
// Whatever logging rules the environment of the test run holds are left out.
const NO_USER_RULES = { QT_LOGGING_RULES: undefined, QT_LOGGING_CONF: undefined };

describe('standard error at start', () => {
  it('holds the rendering line and the sandbox notice of the tests\' root session, nothing else', async () => {
    const lines = (await startOutput(NO_USER_RULES)).split('\n').filter((line) => line !== '');
    assert.equal(lines.length, 2, lines.join('\n'));
    // The sessions' display draws OpenGL with Mesa's llvmpipe, on the CPU.
    assert.match(lines[0], /^Rendering: software scene graph \(the OpenGL renderer "llvmpipe[^"]*" is a software rasterizer\)$/);
    assert.equal(lines[1], 'Sandboxing disabled by user.');
  });

  const rules = '[Rules]\nqt.webenginecontext.info=true\n';
  const rulesFile = path.join(process.env.SV_SESSION_DIR, 'user-logging.ini');
  const configFile = path.join(process.env.XDG_CONFIG_HOME, 'QtProject', 'qtlogging.ini');
  const userRules = [
    // case, the user's environment, the file that holds the user's rules
    ['QT_LOGGING_RULES', { QT_LOGGING_RULES: 'qt.webenginecontext.info=true' }, null],
    // Rules of the user's own replace the program's default whole, also where they say nothing of
    // the report.
    ['QT_LOGGING_RULES about other categories', { QT_LOGGING_RULES: 'qt.qpa.*.debug=false' }, null],
    ['a rules file named by QT_LOGGING_CONF', { QT_LOGGING_CONF: rulesFile }, rulesFile],
    ["QtProject/qtlogging.ini of the user's configuration", {}, configFile],
  ];
  for (const [name, env, file] of userRules) {
    it(`keeps the user's own logging rules, with Qt WebEngine's report: ${name}`, async () => {
      if (file) {
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, rules);
      }
      try {
        const output = await startOutput({ ...NO_USER_RULES, ...env });
        assert.ok(output.includes(REPORT) && output.includes(REPORT_BODY), output);
        assert.match(output, /^Rendering: /m);
      } finally {
        if (file) fs.rmSync(file);
      }
    });
  }
});

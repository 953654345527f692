// Runs the browser tests against the built pages, building them first when dist/ is missing or
// older than any source file.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { distRoot, webRoot } from './harness.mjs';

// Everything under web/ that the build reads; tests, results and dependencies do not count.
const SKIP = new Set(['node_modules', 'dist', 'e2e', 'test-results', '.git']);
const SOURCE = /\.(?:tsx?|jsx?|mjs|css|html|json|svg)$/;

function newest(dir) {
  let latest = 0;
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (SKIP.has(entry.name)) continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) latest = Math.max(latest, newest(path));
    else if (SOURCE.test(entry.name) && !/\.test\.[jt]sx?$/.test(entry.name)) latest = Math.max(latest, statSync(path).mtimeMs);
  }
  return latest;
}

const builtAt = existsSync(join(distRoot, 'index.html')) ? statSync(join(distRoot, 'index.html')).mtimeMs : 0;
const sourcesAt = newest(webRoot);
if (builtAt === 0 || sourcesAt > builtAt) {
  const b = spawnSync('npm', ['run', 'build'], { cwd: webRoot, stdio: 'inherit' });
  if (b.status !== 0) process.exit(b.status ?? 1);
}

const tests = readdirSync(join(webRoot, 'e2e'))
  .filter((f) => f.endsWith('.test.mjs'))
  .map((f) => join('e2e', f));
const r = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...tests], { cwd: webRoot, stdio: 'inherit' });
process.exit(r.status ?? 1);

// Runs the browser tests against the built pages, building them first when dist/ is missing or
// older than any source file.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { distRoot, webRoot } from './harness.mjs';

const SOURCES = ['index.html', 'main.tsx', 'vite.config.ts', 'tailwind.config.js', 'postcss.config.js', 'shell', 'overlay', 'ai', 'answers', 'settings', 'help'];

function newest(path) {
  if (!existsSync(path)) return 0;
  const st = statSync(path);
  if (!st.isDirectory()) return st.mtimeMs;
  return readdirSync(path).reduce((m, name) => Math.max(m, newest(join(path, name))), st.mtimeMs);
}

const builtAt = existsSync(join(distRoot, 'index.html')) ? statSync(join(distRoot, 'index.html')).mtimeMs : 0;
const sourcesAt = Math.max(...SOURCES.map((s) => newest(join(webRoot, s))));
if (builtAt === 0 || sourcesAt > builtAt) {
  const b = spawnSync('npm', ['run', 'build'], { cwd: webRoot, stdio: 'inherit' });
  if (b.status !== 0) process.exit(b.status ?? 1);
}

const tests = readdirSync(join(webRoot, 'e2e'))
  .filter((f) => f.endsWith('.test.mjs'))
  .map((f) => join('e2e', f));
const r = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...tests], { cwd: webRoot, stdio: 'inherit' });
process.exit(r.status ?? 1);

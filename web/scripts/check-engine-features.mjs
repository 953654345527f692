// Fails the build when the emitted pages use CSS or JS that Chromium 102 (Qt WebEngine 6.4) lacks.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

const root = process.argv[2] ?? 'dist';
const rules = [
  { ext: '.css', re: /oklch\(|oklab\(|color-mix\(|:has\(|@container|@layer\b|\blight-dark\(/, what: 'CSS newer than Chromium 102' },
  { ext: '.css', re: /\{[^{}]*&[\s.:#[>+~a-zA-Z]/, what: 'CSS nesting' },
  { ext: '.js', re: /AbortSignal\.timeout|AbortSignal\.any|\.toSorted\(|\.toReversed\(|\.findLast\(|\.findLastIndex\(|structuredClone\(|Array\.fromAsync|Object\.groupBy|Promise\.withResolvers|\.hasIndices|String\.prototype\.isWellFormed|\.isWellFormed\(|\.toWellFormed\(/, what: 'JS API newer than Chromium 102' },
];

function* walk(dir) {
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) yield* walk(p);
    else yield p;
  }
}

let bad = 0;
for (const file of walk(root)) {
  for (const rule of rules) {
    if (!file.endsWith(rule.ext)) continue;
    const m = readFileSync(file, 'utf8').match(rule.re);
    if (m) {
      console.error(`${file}: ${rule.what}: ${m[0]}`);
      bad++;
    }
  }
}
if (bad) process.exit(1);
console.log(`engine feature check: ${root} is fine for Chromium 102`);

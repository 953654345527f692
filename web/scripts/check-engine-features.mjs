// Fails the build when the emitted pages use CSS or JS that Chromium 102 (Qt WebEngine 6.4) lacks.
// The build's target lowers syntax; this scan catches what no syntax lowering fixes: newer CSS
// (in style sheets and in style strings inside scripts) and newer built-in APIs.
import { readdirSync, readFileSync, realpathSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const CSS_FUNCTIONS = /\b(?:oklch|oklab|lch|lab|color-mix|light-dark|color)\(/;
const VIEWPORT_UNITS = /\d(?:[dsl]v(?:h|w|i|b|min|max))\b/;

/** Each rule: the file kinds it scans, what it looks for, and why that fails in Chromium 102. */
export const rules = [
  { kinds: ['css', 'js', 'html'], re: CSS_FUNCTIONS, what: 'CSS colour function newer than Chromium 102 (Chromium 111+)' },
  { kinds: ['css', 'js', 'html'], re: /:has\(/, what: 'CSS :has() (Chromium 105)' },
  { kinds: ['css', 'html'], re: /@container\b|\bcontainer-type\s*:/, what: 'CSS container queries (Chromium 105)' },
  { kinds: ['css'], re: /@layer\b/, what: 'cascade layer: the program rules stand in no layer, and Tailwind CSS v3 emits none' },
  { kinds: ['css', 'html'], re: /\{[^{}]*&[\s.:#[>+~a-zA-Z]/, what: 'CSS nesting (Chromium 112)' },
  { kinds: ['css', 'js', 'html'], re: /\btext-wrap\s*:\s*(?:balance|pretty)|textWrap\s*:/, what: 'text-wrap balance/pretty (Chromium 114)' },
  { kinds: ['css', 'html'], re: VIEWPORT_UNITS, what: 'dynamic/small/large viewport units (Chromium 108)' },
  { kinds: ['js'], re: new RegExp(`["'\`][^"'\`\\n]{0,80}${VIEWPORT_UNITS.source}`), what: 'dynamic/small/large viewport units in a style string (Chromium 108)' },
  { kinds: ['css', 'html'], re: /\bsubgrid\b/, what: 'CSS subgrid (Chromium 117)' },
  { kinds: ['css', 'html'], re: /@starting-style|@scope\b|@view-transition/, what: 'CSS at-rule newer than Chromium 102' },
  { kinds: ['css', 'html'], re: /[{;]\s*(?:translate|rotate|scale)\s*:/, what: 'individual transform property (Chromium 104)' },
  { kinds: ['css', 'html'], re: /[{;]\s*(?:scrollbar-width|scrollbar-color|field-sizing|anchor-name|position-anchor)\s*:/, what: 'CSS property newer than Chromium 102' },
  { kinds: ['css', 'js', 'html'], re: /:popover-open|:user-invalid|:user-valid/, what: 'CSS pseudo-class newer than Chromium 102' },
  {
    kinds: ['js', 'html'],
    re: /AbortSignal\.(?:timeout|any)\b|\.toSorted\(|\.toReversed\(|\.toSpliced\(|Array\.fromAsync|(?:Object|Map)\.groupBy|Promise\.(?:withResolvers|try)\b|\.isWellFormed\(|\.toWellFormed\(|\.(?:symmetricDifference|isSubsetOf|isSupersetOf|isDisjointFrom)\(|\bIterator\.from\(|URL\.(?:canParse|parse)\(|Response\.json\(|\bfromBase64\(|\.toBase64\(|\bfromHex\(|Symbol\.(?:asyncDispose|dispose)\b|\bRegExp\.escape\(|\bFloat16Array\b|\bstartViewTransition\(|\.showPopover\(|\.checkVisibility\(|\bmaxByteLength\b|\.transferToFixedLength\(/,
    what: 'JS API newer than Chromium 102',
  },
];

function kindOf(file) {
  const m = /\.(css|js|mjs|html)$/.exec(file);
  if (!m) return undefined;
  return m[1] === 'mjs' ? 'js' : m[1];
}

function* walk(dir) {
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) yield* walk(p);
    else yield p;
  }
}

/** The findings for one file's text: [{what, match}]. */
export function scanText(kind, text) {
  const found = [];
  for (const rule of rules) {
    if (!rule.kinds.includes(kind)) continue;
    const m = text.match(rule.re);
    if (m) found.push({ what: rule.what, match: m[0] });
  }
  return found;
}

export function scanDir(root) {
  const findings = [];
  for (const file of walk(root)) {
    const kind = kindOf(file);
    if (!kind) continue;
    for (const f of scanText(kind, readFileSync(file, 'utf8'))) findings.push({ file, ...f });
  }
  return findings;
}

// Run as a command (not when imported by its tests); compared as real paths, so links do not hide it.
const invoked = process.argv[1] ? realpathSync(process.argv[1]) : '';
if (invoked === realpathSync(fileURLToPath(import.meta.url))) {
  const root = process.argv[2] ?? 'dist';
  const findings = scanDir(root);
  for (const f of findings) console.error(`${f.file}: ${f.what}: ${f.match}`);
  if (findings.length) process.exit(1);
  console.log(`engine feature check: ${root} is fine for Chromium 102`);
}

// Shared by the dictation benchmarks: F8 through XTest, the page's clock against the wall clock,
// and the time covered by intervals (the page's waits for the mock services).
import { spawn } from 'node:child_process';
import readline from 'node:readline';

/** The XTest key helper: key('down' | 'up') answers the wall-clock time the event was sent at. */
export function xtestKey() {
  const keys = spawn('python3', [new URL('./dictation_xtest.py', import.meta.url).pathname], { stdio: ['pipe', 'pipe', 'inherit'] });
  const keyTimes = readline.createInterface({ input: keys.stdout })[Symbol.asyncIterator]();
  const key = async (direction) => {
    keys.stdin.write(`${direction}\n`);
    return Number((await keyTimes.next()).value);
  };
  key.close = () => keys.stdin.end();
  return key;
}

// The page's clock (performance.timeOrigin + now) less the wall clock, from the quickest of a few
// round trips: the page's origin time may have drifted from the wall clock since the page loaded.
export async function pageClockOffset(page) {
  let best = { spread: Infinity, offset: 0 };
  for (let i = 0; i < 10; i++) {
    const before = Date.now();
    const at = await page.client.evaluate('performance.timeOrigin + performance.now()');
    const after = Date.now();
    if (after - before < best.spread) best = { spread: after - before, offset: at - (before + after) / 2 };
  }
  return best.offset;
}

// Total length of the union of [started, ended] intervals cut to [from, to].
export function covered(intervals, from, to) {
  const cut = intervals
    .map(({ started, ended }) => [Math.max(started, from), Math.min(ended, to)])
    .filter(([a, b]) => b > a)
    .sort((x, y) => x[0] - y[0]);
  let total = 0;
  let end = -Infinity;
  for (const [a, b] of cut) {
    if (b <= end) continue;
    total += b - Math.max(a, end);
    end = b;
  }
  return total;
}

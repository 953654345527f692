// Part of bench/hotkey_page_latency.sh: installs a probe in every page of the running program
// (over the DevTools protocol), presses the push-to-talk key 50 times through XTest, and prints
// the time from each press to the moment the page's bridge delivers "hotkey-pressed".
//   node bench/hotkey_page_latency.mjs PORT PRESSER
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';

const require = createRequire(new URL('../web/package.json', import.meta.url));
const WebSocket = require('ws');
const [port, presser] = process.argv.slice(2);

async function evaluate(page, expression) {
  const ws = new WebSocket(page.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { ws.on('open', resolve); ws.on('error', reject); });
  const answer = await new Promise((resolve) => {
    ws.on('message', (m) => { const d = JSON.parse(m); if (d.id === 1) resolve(d.result?.result?.value); });
    ws.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }));
  });
  ws.close();
  return answer;
}

// Wall-clock milliseconds at which each "hotkey-pressed" message reached the page.
const probe = `(() => {
  const t = qt.webChannelTransport; window.__pressedAt = [];
  const orig = t.onmessage;
  t.onmessage = (m) => {
    const s = typeof m.data === 'string' ? m.data : JSON.stringify(m.data);
    if (s.includes('"hotkey-pressed"')) window.__pressedAt.push(performance.timeOrigin + performance.now());
    return orig && orig.call(t, m);
  };
  return (window.__SOTTOVOX__ && window.__SOTTOVOX__.label) || '?';
})()`;

const pages = (await (await fetch(`http://127.0.0.1:${port}/json`)).json()).filter((p) => p.type === 'page');
const labels = [];
for (const page of pages) labels.push(await evaluate(page, probe));

const pressTimes = JSON.parse(execFileSync('python3', [presser], { encoding: 'utf8' }));

const median = (v) => v[Math.floor((v.length - 1) * 0.5 + 0.5)];
const p95 = (v) => v[Math.floor((v.length - 1) * 0.95 + 0.5)];
for (let i = 0; i < pages.length; i++) {
  const arrived = await evaluate(pages[i], 'JSON.stringify(window.__pressedAt)');
  const at = JSON.parse(arrived || '[]');
  if (at.length !== pressTimes.length) {
    console.log(`page "${labels[i]}": ${at.length} events for ${pressTimes.length} presses`);
    continue;
  }
  const delays = at.map((t, j) => t - pressTimes[j]).sort((a, b) => a - b);
  console.log(`X key press -> "hotkey-pressed" in page "${labels[i]}": median ${median(delays).toFixed(2)} ms, ` +
    `p95 ${p95(delays).toFixed(2)} ms (n=${delays.length})`);
}

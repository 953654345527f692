// Part of bench/settings_idle_cpu.sh: shows the settings window, puts it in each idle state and
// adds up the CPU time of the program's process tree over a few seconds per state.
//   node bench/settings_idle_cpu.mjs PORT PID
import { execFileSync, spawn } from 'node:child_process';
import { CdpClient, listTargets } from '../tests/integration/lib/cdp.mjs';
import { treeCpuTicks } from './process_tree.mjs';

const [port, rootPid] = process.argv.slice(2);
const SECONDS = Number(process.env.SV_BENCH_SECONDS ?? 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** User and system CPU ticks of the whole tree. */
const ticks = () => treeCpuTicks(rootPid);

const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
async function cpuMs() {
  await sleep(1500); // settle after the change
  const before = ticks();
  await sleep(SECONDS * 1000);
  return ((ticks() - before) * 1000) / hz;
}

const x = (args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
function settingsWindow() {
  for (const id of x(['search', '--all', '--pid', String(rootPid)]).split('\n').filter(Boolean)) {
    const role = execFileSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { encoding: 'utf8' });
    if (role.includes('"settings"')) return id;
  }
  throw new Error('no settings window');
}

const byLabel = {};
for (const target of await listTargets(port)) {
  const client = await CdpClient.connect(target.webSocketDebuggerUrl);
  byLabel[await client.evaluate('(window.__SOTTOVOX__ && window.__SOTTOVOX__.label) || "?"')] = client;
}
const settings = byLabel.settings;
// Shown through the answer page's bridge, which nothing else uses here.
await byLabel.answer.evaluate(`new Promise((resolve) => new QWebChannel(qt.webChannelTransport, (c) => {
  c.objects.bridge.answered.connect(() => resolve(true));
  c.objects.bridge.invoke(990001, 'open_settings_window', '{}');
}))`);
const id = settingsWindow();
const focusSettings = () => x(['windowactivate', '--sync', id]);
const section = (name) => settings.evaluate(`document.querySelector('aside button[data-section="${name}"]').click(), true`);

await section('toggles');
focusSettings();
const floor = await cpuMs();

await section('recording');
focusSettings();
const recording = await cpuMs();

const terminal = spawn('xterm', ['-title', 'bench front window'], { stdio: 'ignore' });
await sleep(1500);
x(['windowactivate', '--sync', x(['search', '--name', '^bench front window$']).split('\n')[0]]);
const unfocused = await cpuMs();
terminal.kill();

// Closed as a user closes it: the program only hides the window.
focusSettings();
x(['key', '--clearmodifiers', 'alt+F4']);
await sleep(1000);
const hidden = await cpuMs();

const line = (what, ms) =>
  console.log(`${what}: ${ms.toFixed(0)} ms CPU per ${SECONDS} s (${((ms / SECONDS / 1000) * 100).toFixed(1)}% of one core), ${(ms / floor).toFixed(2)} x the floor`);
console.log(`floor, settings window shown and focused on a page without animation: ${floor.toFixed(0)} ms CPU per ${SECONDS} s (${((floor / SECONDS / 1000) * 100).toFixed(1)}% of one core)`);
line('Recording page shown and focused (one preview animated, at most every 33 ms)', recording);
line('Recording page shown, another window in front', unfocused);
line('Recording page, settings window hidden', hidden);

for (const client of Object.values(byLabel)) client.close();

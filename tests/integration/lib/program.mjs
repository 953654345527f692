// Starts the real program (test build) in the session that scripts/with-session.sh made, and
// reaches its pages through Qt WebEngine's DevTools endpoint.
import { spawn } from 'node:child_process';
import net from 'node:net';
import { CdpClient, listTargets } from './cdp.mjs';
import { info, windowsByLabel } from './x11.mjs';

export const BIN = process.env.SOTTOVOX_BIN;
if (!BIN) throw new Error('SOTTOVOX_BIN must name the program under test');
if (!process.env.SV_SESSION_DIR) throw new Error('run the integration tests inside scripts/with-session.sh');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(what, probe, { timeoutMs = 30000, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await sleep(intervalMs);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
}

export async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// One run of the program: its process, output, exit and DevTools port.
export class Program {
  static async start({ args = [], env = {}, devtools = true } = {}) {
    const port = devtools ? await freePort() : 0;
    const childEnv = { ...process.env, ...env };
    if (devtools) childEnv.QTWEBENGINE_REMOTE_DEBUGGING = `127.0.0.1:${port}`;
    else delete childEnv.QTWEBENGINE_REMOTE_DEBUGGING;
    const child = spawn(BIN, args, { env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
    return new Program(child, port);
  }

  constructor(child, port) {
    this.child = child;
    this.port = port;
    this.output = '';
    this.clients = [];
    child.stdout.on('data', (d) => (this.output += d));
    child.stderr.on('data', (d) => (this.output += d));
    // A program that cannot be started reports 'error' and never 'exit': count that as its end.
    this.exited = new Promise((resolve) => {
      child.on('exit', (code, signal) => resolve({ code, signal }));
      child.on('error', (error) => {
        this.output += `failed to start: ${error.message}\n`;
        resolve({ code: null, signal: null, error });
      });
    });
    this.exitState = null;
    this.exited.then((state) => (this.exitState = state));
  }

  get pid() {
    return this.child.pid;
  }

  async waitForExit(timeoutMs = 20000) {
    let timer;
    const timeout = new Promise((resolve) => (timer = setTimeout(() => resolve(null), timeoutMs)));
    const state = await Promise.race([this.exited, timeout]);
    clearTimeout(timer);
    if (!state) throw new Error(`the program did not end within ${timeoutMs} ms\n${this.output}`);
    return state;
  }

  // The three windows as the desktop sees them, once "settings" is shown.
  async windows() {
    return waitFor('the windows "main", "settings" and "answer", with "settings" shown', async () => {
      if (this.exitState) throw new Error(`the program ended: ${JSON.stringify(this.exitState)}\n${this.output}`);
      const byLabel = await windowsByLabel(this.pid);
      if (!byLabel.main || !byLabel.settings || !byLabel.answer) return null;
      return (await info(byLabel.settings)).mapState === 'IsViewable' ? byLabel : null;
    });
  }

  // A DevTools client per window label; each page's label comes from the page itself.
  async pages() {
    return waitFor('the three pages on the DevTools endpoint', async () => {
      const targets = await listTargets(this.port);
      if (targets.length < 3) return null;
      const result = {};
      for (const target of targets) {
        const client = await CdpClient.connect(target.webSocketDebuggerUrl);
        this.clients.push(client);
        const label = await client.evaluate('window.__SOTTOVOX__ && window.__SOTTOVOX__.label');
        if (!label) return null; // still loading
        result[label] = { client, url: target.url };
      }
      return result;
    });
  }

  async kill(signal = 'SIGKILL') {
    for (const c of this.clients) c.close();
    this.clients = [];
    if (!this.exitState) {
      this.child.kill(signal);
      await this.exited;
    }
  }
}

// Calls a command through a window's bridge the way a page does, and answers {ok, value}.
// The call opens a second channel client on the page's transport, which takes the transport
// over from the page's own bridge: use it last on a page.
export function bridgeCall(client, name, args = {}) {
  return client.evaluate(`new Promise((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const bridge = channel.objects.bridge;
      const id = 900000 + Math.floor(Math.random() * 1000);
      bridge.answered.connect((callId, ok, text) => {
        if (callId === id) resolve({ ok, value: JSON.parse(text) });
      });
      bridge.invoke(id, ${JSON.stringify(name)}, ${JSON.stringify(JSON.stringify(args))});
    });
  })`);
}

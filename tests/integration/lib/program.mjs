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
// The call uses a channel client of its own on the page's transport. It waits until the page's
// own channel has taken the transport (else the page's later connection would take the
// transport's receiver away from this one), then puts a router in front of the page's receiver:
// answers to this client's requests (their ids moved into a range of their own) go to it,
// answers to the page's requests stay with the page, and signals go to both. So neither side
// gets the other's answers, whether the page is still connecting or has calls of its own in
// flight. A call that gets no answer within `timeoutMs` fails with a message that says so.
export async function bridgeCall(client, name, args = {}, { timeoutMs = 30000 } = {}) {
  const started = Date.now();
  await waitFor(
    "the page's own bridge on its channel transport",
    () =>
      client.evaluate(
        "!!(window.qt && qt.webChannelTransport && typeof qt.webChannelTransport.onmessage === 'function')",
      ),
    { timeoutMs },
  );
  const left = Math.max(1000, timeoutMs - (Date.now() - started));
  return client.evaluate(`new Promise((resolve, reject) => {
    const name = ${JSON.stringify(name)};
    const timer = setTimeout(
      () => reject(new Error('bridgeCall ' + name + ': no answer within ${left} ms')), ${left});
    const done = (value) => { clearTimeout(timer); resolve(value); };
    const transport = qt.webChannelTransport;
    const OFFSET = 1000000000;
    if (!window.__svTestChannel) {
      const proxy = {
        send(text) {
          const message = JSON.parse(text);
          if (typeof message.id === 'number') message.id += OFFSET;
          transport.send(JSON.stringify(message));
        },
        onmessage: null,
      };
      window.__svTestProxy = proxy;
      window.__svTestChannel = new Promise((ready) => {
        new QWebChannel(proxy, (channel) => ready(channel));
      });
    }
    // Again after a test put a receiver of its own on the transport.
    if (transport.onmessage !== window.__svTestRouter) {
      const proxy = window.__svTestProxy;
      const receiver = transport.onmessage;
      window.__svTestRouter = function (m) {
        const message = typeof m.data === 'string' ? JSON.parse(m.data) : m.data;
        const isAnswer = message && message.type === 10 && typeof message.id === 'number';
        if (isAnswer && message.id >= OFFSET) {
          proxy.onmessage({ data: JSON.stringify({ ...message, id: message.id - OFFSET }) });
          return;
        }
        if (!isAnswer) proxy.onmessage(m);
        return receiver.call(transport, m);
      };
      transport.onmessage = window.__svTestRouter;
    }
    window.__svTestChannel.then((channel) => {
      const bridge = channel.objects.bridge;
      const id = 900000 + Math.floor(Math.random() * 100000);
      bridge.answered.connect((callId, ok, text) => {
        if (callId === id) done({ ok, value: JSON.parse(text) });
      });
      bridge.invoke(id, name, ${JSON.stringify(JSON.stringify(args))});
    });
  })`);
}

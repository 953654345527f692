// The test build's loopback update service: its address and key, signatures made with the
// build's test key, and the processes an install starts.
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { BIN, Program, waitFor } from './program.mjs';

export const SESSION = process.env.SV_SESSION_DIR;
const BUILD = path.dirname(fs.realpathSync(BIN));
const settingsHeader = fs.readFileSync(path.join(BUILD, 'generated', 'build_settings.h'), 'utf8');
const ENDPOINT = /SOTTOVOX_UPDATE_ENDPOINT "([^"]*)"/.exec(settingsHeader)?.[1] ?? '';
const KEY_DIR = path.join(BUILD, 'test-keys');
export const endpoint = /^http:\/\/127\.0\.0\.1:(\d+)\/latest\.json$/.exec(ENDPOINT);
export const updateSkip = !endpoint
  ? `the test build's update endpoint (${ENDPOINT || 'none'}) is not plain HTTP on loopback`
  : !fs.existsSync(path.join(KEY_DIR, 'updater-test.key'))
    ? 'the test build has no update key'
    : false;

// A minisign signature (prehashed Ed25519) with the test build's key, as the release document carries it.
export function sign(data) {
  const key = crypto.createPrivateKey(fs.readFileSync(path.join(KEY_DIR, 'updater-test.key')));
  const keyFile = Buffer.from(fs.readFileSync(path.join(KEY_DIR, 'updater-test.pub'), 'utf8').trim(), 'base64').toString();
  const id = Buffer.from(keyFile.split('\n')[1], 'base64').subarray(2, 10);
  const signature = crypto.sign(null, crypto.createHash('blake2b512').update(data).digest(), key);
  const trusted = 'timestamp:1700000000\tfile:sottovox';
  const global = crypto.sign(null, Buffer.concat([signature, Buffer.from(trusted)]), key);
  const text =
    'untrusted comment: signature from minisign secret key\n' +
    `${Buffer.concat([Buffer.from('ED'), id, signature]).toString('base64')}\n` +
    `trusted comment: ${trusted}\n${global.toString('base64')}\n`;
  return Buffer.from(text).toString('base64');
}

// Processes of this session running `exe`, or, with `engine`, the web engine's helpers: an
// install ends the program at once, and helpers left behind would hold the test's output open.
export function instancesOf(exe, { engine = false } = {}) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const image = fs.readlinkSync(`/proc/${entry}/exe`).replace(/ \(deleted\)$/, '');
      if (engine ? path.basename(image) !== 'QtWebEngineProcess' : image !== exe) continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environ.includes(`SV_SESSION_DIR=${SESSION}`)) found.push(Number(entry));
    } catch {
      // gone
    }
  }
  return found;
}

/** The test build's cap on one download (its program's limit): 128 MiB. */
export const DOWNLOAD_CAP = 128 * 1024 * 1024;

/**
 * Serves the release document that `release()` answers at the build's update address, and the
 * artifact at "/sottovox" with its length announced; `paced` sends it in ten parts 150 ms apart,
 * so that a page has time to draw the progress between them. Downloads that go wrong, for a
 * release document that names them (`releaseDocument(signature, name)`):
 * - "/cut": the headers announce the artifact's length, then the connection is dropped;
 * - "/endless": a body without announced length that goes on (up to twice the cap, so that a
 *   program without a limit still ends the test);
 * - "/announced-over-cap": the headers announce one byte more than the cap, and the body
 *   that long follows.
 * `server.transfers` records each of those: {name, sent (body bytes handed to the connection),
 * ended: a promise of the same record once the connection has closed}.
 */
export async function startUpdateService(release, artifact, { paced = false } = {}) {
  const port = Number(endpoint[1]);
  const transfers = [];
  const record = (name, response) => {
    const transfer = { name, sent: 0 };
    transfer.ended = new Promise((resolve) => response.on('close', () => resolve(transfer)));
    transfers.push(transfer);
    return transfer;
  };
  // Writes as fast as the connection takes it, until the program closes it or `bound` is sent.
  const endless = (response, transfer, bound) => {
    const part = Buffer.alloc(64 * 1024, 0x5a);
    const more = () => {
      while (!response.destroyed && transfer.sent < bound) {
        const next = part.subarray(0, Math.min(part.length, bound - transfer.sent));
        transfer.sent += next.length;
        if (!response.write(next)) return response.once('drain', more);
      }
      if (!response.destroyed) response.end();
    };
    more();
  };
  const server = http.createServer((request, response) => {
    if (request.url === '/latest.json') {
      response.setHeader('Content-Type', 'application/json');
      response.end(JSON.stringify(release()));
    } else if (request.url === '/sottovox') {
      response.setHeader('Content-Length', artifact.length);
      if (!paced) return response.end(artifact);
      const part = Math.ceil(artifact.length / 10);
      let sent = 0;
      const next = () => {
        response.write(artifact.subarray(sent, sent + part));
        sent += part;
        if (sent >= artifact.length) response.end();
        else setTimeout(next, 150);
      };
      next();
    } else if (request.url === '/cut') {
      record('cut', response);
      response.setHeader('Content-Length', artifact.length);
      response.flushHeaders();
      setTimeout(() => response.socket.destroy(), 100);
    } else if (request.url === '/endless') {
      endless(response, record('endless', response), 2 * DOWNLOAD_CAP);
    } else if (request.url === '/announced-over-cap') {
      response.setHeader('Content-Length', DOWNLOAD_CAP + 1);
      endless(response, record('announced-over-cap', response), DOWNLOAD_CAP + 1);
    } else {
      response.statusCode = 404;
      response.end();
    }
  });
  server.transfers = transfers;
  // The port is fixed in the test build; another run may hold it for a moment.
  await waitFor(`the update service's port ${port}`, () =>
    new Promise((resolve) => {
      server.once('error', () => resolve(false));
      server.listen(port, '127.0.0.1', () => resolve(true));
    }),
  );
  return server;
}

/** Starts the program from a copy of its own at `exe`, which an install may replace, with DevTools. */
export async function startCopy(exe) {
  fs.mkdirSync(path.dirname(exe), { recursive: true });
  fs.copyFileSync(BIN, exe);
  fs.chmodSync(exe, 0o755);
  const devtools = await new Promise((resolve) => {
    const probe = http.createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const child = spawn(exe, [], {
    env: { ...process.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${devtools}` },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Program(child, devtools);
}

/** Ends the program, every instance an install started and their engine helpers, and the service. */
export async function endUpdateRun(program, exe, server) {
  await program?.kill();
  for (const pid of instancesOf(exe)) process.kill(pid, 'SIGKILL');
  for (const pid of instancesOf(exe, { engine: true })) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  // A keep-alive connection of the updater would hold close() open: end them all.
  server?.closeAllConnections();
  await new Promise((resolve) => server?.close(resolve));
}

/**
 * A release document of version 99.0.0 for this build's target, with notes and a changelog; its
 * download is the artifact, or one of the service's broken downloads by name.
 */
export const releaseDocument = (signature, download = 'sottovox') => ({
  version: '99.0.0',
  notes: '- Faster\n- Smaller',
  pub_date: '2026-12-01T10:00:00Z',
  platforms: { 'linux-x86_64': { url: `http://127.0.0.1:${endpoint[1]}/${download}`, signature } },
  changelog: { title: { de: 'Neu', en: 'New' }, de: ['Schneller'], en: ['Faster'] },
});

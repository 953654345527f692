// The updater in the real program against a loopback update service: a newer signed build is
// found, downloaded with progress, put in place of the program's file and started; an artifact
// whose signature does not match is refused and the program's file stays as it was.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { BIN, Program, bridgeCall, sleep, waitFor } from './lib/program.mjs';

const SESSION = process.env.SV_SESSION_DIR;
const BUILD = path.dirname(fs.realpathSync(BIN));
const settingsHeader = fs.readFileSync(path.join(BUILD, 'generated', 'build_settings.h'), 'utf8');
const ENDPOINT = /SOTTOVOX_UPDATE_ENDPOINT "([^"]*)"/.exec(settingsHeader)?.[1] ?? '';
const KEY_DIR = path.join(BUILD, 'test-keys');
const endpoint = /^http:\/\/127\.0\.0\.1:(\d+)\/latest\.json$/.exec(ENDPOINT);
const skip = !endpoint
  ? `the test build's update endpoint (${ENDPOINT || 'none'}) is not plain HTTP on loopback`
  : !fs.existsSync(path.join(KEY_DIR, 'updater-test.key'))
    ? 'the test build has no update key'
    : false;

// A minisign signature (prehashed Ed25519) with the test build's key, as the release document carries it.
function sign(data) {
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
function instancesOf(exe, { engine = false } = {}) {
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

describe('updater', { skip }, () => {
  const exe = path.join(SESSION, 'app', 'sottovox');
  let server;
  let release;
  let artifact;
  let program;
  let pages;

  before(async () => {
    // The program runs from a copy of its own, which an install may replace.
    fs.mkdirSync(path.dirname(exe), { recursive: true });
    fs.copyFileSync(BIN, exe);
    fs.chmodSync(exe, 0o755);
    // The new build: the same program with bytes appended, which it never reads.
    artifact = Buffer.concat([fs.readFileSync(BIN), Buffer.from('\nupdate 99.0.0\n')]);
    const port = Number(endpoint[1]);
    server = http.createServer((request, response) => {
      if (request.url === '/latest.json') {
        response.setHeader('Content-Type', 'application/json');
        response.end(JSON.stringify(release));
      } else if (request.url === '/sottovox') {
        response.setHeader('Content-Length', artifact.length);
        response.end(artifact);
      } else {
        response.statusCode = 404;
        response.end();
      }
    });
    // The port is fixed in the test build; another run may hold it for a moment.
    await waitFor(`the update service's port ${port}`, () =>
      new Promise((resolve) => {
        server.once('error', () => resolve(false));
        server.listen(port, '127.0.0.1', () => resolve(true));
      }),
    );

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
    program = new Program(child, devtools);
    await program.windows();
    pages = await program.pages().catch((e) => {
      throw new Error(`${e.message}\n${program.output.slice(-3000)}`);
    });
  });

  after(async () => {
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
  });

  const document = (signature) => ({
    version: '99.0.0',
    notes: '- Faster\n- Smaller',
    pub_date: '2026-12-01T10:00:00Z',
    platforms: { 'linux-x86_64': { url: `http://127.0.0.1:${endpoint[1]}/sottovox`, signature } },
    changelog: { title: { de: 'Neu', en: 'New' }, de: ['Schneller'], en: ['Faster'] },
  });

  it('refuses an artifact whose signature is of other bytes and leaves the program as it was', async () => {
    release = document(sign(Buffer.from('some other build')));
    const check = await bridgeCall(pages.main.client, 'plugin:updater|check', {});
    assert.equal(check.ok, true);
    assert.equal(check.value.version, '99.0.0');
    assert.deepEqual(check.value.changelog.en, ['Faster']);
    const installed = await bridgeCall(pages.main.client, 'plugin:updater|download_and_install', { rid: check.value.rid });
    assert.deepEqual(installed, {
      ok: false,
      value: "the update's signature does not verify: the download is not the signed update",
    });
    assert.ok(fs.readFileSync(exe).equals(fs.readFileSync(BIN)));
    assert.deepEqual(fs.readdirSync(path.dirname(exe)), ['sottovox']);
    assert.equal(program.exitState, null);
  });

  it('installs a signed update in place of the program and starts it as the one instance', async () => {
    release = document(sign(artifact));
    const check = await bridgeCall(pages.settings.client, 'plugin:updater|check', {});
    assert.equal(check.value.version, '99.0.0');
    // The download reports its progress to the page that asked, under the event name it chose.
    const downloaded = await pages.settings.client.evaluate(`new Promise((resolve) => {
      new QWebChannel(qt.webChannelTransport, (channel) => {
        const bridge = channel.objects.bridge;
        const events = [];
        bridge.event.connect((name, payload) => { if (name === 'it-progress') events.push(JSON.parse(payload)); });
        bridge.answered.connect((id, ok, text) => { if (id === 777001) resolve({ ok, value: JSON.parse(text), events }); });
        bridge.invoke(777001, 'plugin:updater|download',
                      JSON.stringify({ rid: ${check.value.rid}, progressEvent: 'it-progress' }));
      });
    })`);
    assert.deepEqual([downloaded.ok, downloaded.value], [true, null]);
    const { events } = downloaded;
    assert.deepEqual(events[0], { event: 'Started', data: { contentLength: artifact.length } });
    assert.deepEqual(events.at(-1), { event: 'Finished' });
    const received = events.filter((e) => e.event === 'Progress').reduce((sum, e) => sum + e.data.chunkLength, 0);
    assert.equal(received, artifact.length);
    assert.ok(fs.readFileSync(exe).equals(fs.readFileSync(BIN)), 'a download alone changes nothing');

    // The answer may not arrive: the program restarts right after it.
    bridgeCall(pages.settings.client, 'plugin:updater|install', { rid: check.value.rid }).catch(() => null);
    assert.equal((await program.waitForExit(30000)).code, 0);
    assert.ok(fs.readFileSync(exe).equals(artifact));
    assert.equal(fs.statSync(exe).mode & 0o777, 0o755);
    const started = await waitFor('the updated program', () => {
      const now = instancesOf(exe);
      return now.length === 1 && now[0] !== program.pid ? now : null;
    });
    await sleep(500);
    assert.deepEqual(instancesOf(exe), started);
  });
});

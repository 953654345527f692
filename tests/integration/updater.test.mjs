// The updater in the real program against a loopback update service: a newer signed build is
// found, downloaded with progress, put in place of the program's file and started; an artifact
// whose signature does not match is refused and the program's file stays as it was; a download
// that breaks off, or that goes on past the size limit, fails as a download with its own text and
// stops at the limit.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BIN, bridgeCall, sleep, waitFor } from './lib/program.mjs';
import { DOWNLOAD_CAP, SESSION, endUpdateRun, instancesOf, sign, releaseDocument, startCopy, startUpdateService, updateSkip as skip } from './lib/updates.mjs';

describe('updater', { skip }, () => {
  const exe = path.join(SESSION, 'app', 'sottovox');
  let server;
  let release;
  let artifact;
  let program;
  let pages;

  before(async () => {
    // The new build: the same program with bytes appended, which it never reads.
    artifact = Buffer.concat([fs.readFileSync(BIN), Buffer.from('\nupdate 99.0.0\n')]);
    server = await startUpdateService(() => release, artifact);
    program = await startCopy(exe);
    await program.windows();
    pages = await program.pages().catch((e) => {
      throw new Error(`${e.message}\n${program.output.slice(-3000)}`);
    });
  });

  after(() => endUpdateRun(program, exe, server));

  it('refuses an artifact whose signature is of other bytes and leaves the program as it was', async () => {
    release = releaseDocument(sign(Buffer.from('some other build')));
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

  it('fails a download that breaks off or goes past its limit, and stops it there', async () => {
    const MiB = 1024 * 1024;
    // What the connection can hold beyond the limit when the program closes it: the kernel's most
    // for the sending and the receiving socket, and the program's own read buffer.
    const kernelMost = (file) => Number(fs.readFileSync(`/proc/sys/net/ipv4/${file}`, 'utf8').trim().split(/\s+/)[2]);
    const inFlight = kernelMost('tcp_wmem') + kernelMost('tcp_rmem') + 2 * MiB;
    const cases = [
      {
        download: 'cut',
        error: `Download failed: the transfer broke off after 0 of ${artifact.length} bytes: Connection closed`,
        sent: [0, 0],
      },
      {
        download: 'endless',
        error: 'Download failed: the download went past 128 MiB, the most the updater accepts',
        sent: [DOWNLOAD_CAP, DOWNLOAD_CAP + inFlight],
      },
      {
        download: 'announced-over-cap',
        error: 'Download failed: the server announces 134217729 bytes, more than the 128 MiB the updater accepts',
        sent: [0, inFlight],
      },
    ];
    for (const { download, error, sent } of cases) {
      // Signed for the artifact: only the transfer can make these fail.
      release = releaseDocument(sign(artifact), download);
      const check = await bridgeCall(pages.main.client, 'plugin:updater|check', {});
      assert.equal(check.value.version, '99.0.0');
      const installed = await bridgeCall(pages.main.client, 'plugin:updater|download_and_install', { rid: check.value.rid });
      assert.deepEqual(installed, { ok: false, value: error }, download);
      const transfer = await server.transfers.find((t) => t.name === download).ended;
      assert.ok(transfer.sent >= sent[0] && transfer.sent <= sent[1], `${download}: ${transfer.sent} bytes sent`);
      assert.ok(fs.readFileSync(exe).equals(fs.readFileSync(BIN)));
      assert.deepEqual(fs.readdirSync(path.dirname(exe)), ['sottovox']);
      assert.equal(program.exitState, null);
    }
  });

  it('installs a signed update in place of the program and starts it as the one instance', async () => {
    release = releaseDocument(sign(artifact));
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

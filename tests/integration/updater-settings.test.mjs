// Updating from the settings window of the real program, against the loopback update service: the
// sidebar announces the update, the updates card asks before it installs, a download whose
// signature does not match is refused with the install failure shown, a download that breaks off
// shows its own failure, and a signed one is downloaded with progress, put in place of the
// program and started.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { clickElement, writeSettings } from './lib/e2e.mjs';
import { BIN, sleep, waitFor } from './lib/program.mjs';
import { SESSION, endUpdateRun, instancesOf, releaseDocument, sign, startCopy, startUpdateService, updateSkip } from './lib/updates.mjs';

describe('updates in the settings window', { skip: updateSkip }, () => {
  const exe = path.join(SESSION, 'app', 'sottovox');
  let server;
  let release;
  let artifact;
  let program;
  let windows;
  let page;

  before(async () => {
    writeSettings({ 'has-completed-onboarding': true, 'last-seen-version': '1.15.8', 'app-language': 'en' });
    artifact = Buffer.concat([fs.readFileSync(BIN), Buffer.from('\nupdate 99.0.0\n')]);
    // The page checks once when it loads: first with a download signed for other bytes.
    release = releaseDocument(sign(Buffer.from('some other build')));
    server = await startUpdateService(() => release, artifact, { paced: true });
    program = await startCopy(exe);
    windows = await program.windows();
    page = (await program.pages()).settings;
  });

  after(() => endUpdateRun(program, exe, server));

  const evaluate = (script) => page.client.evaluate(script);
  /** Clicks the updates card's button with this text, with the real mouse. */
  async function clickCardButton(text) {
    await waitFor(`the button "${text}"`, () =>
      evaluate(`(() => {
        const button = [...document.querySelectorAll('[data-card="updates"] button')].find((b) => b.textContent === ${JSON.stringify(text)});
        if (!button || button.disabled) return false;
        button.setAttribute('data-it', ${JSON.stringify(text)});
        return true;
      })()`),
    );
    await clickElement(page, windows.settings, `[data-it=${JSON.stringify(text)}]`);
  }

  it('announces the update in the sidebar and refuses a download whose signature does not match', async () => {
    const notice = await waitFor('"Update available" in the sidebar', () =>
      evaluate(`document.querySelector('aside [data-update-notice]')?.textContent ?? null`),
    );
    assert.equal(notice, 'Update available99.0.0 · install now →');
    await clickElement(page, windows.settings, 'aside [data-update-notice]');
    await waitFor('About & feedback', () => evaluate(`!!document.querySelector('[data-section-page="support"] [data-card="updates"]')`));
    assert.equal(await evaluate(`document.querySelector('[data-card="updates"]').textContent`), 'UpdatesInstalled: 1.15.8Update to 99.0.0New in 99.0.0: New•Faster');
    await clickCardButton('Update to 99.0.0');
    await waitFor('the confirmation', () => evaluate(`document.querySelector('[data-card="updates"]').textContent.includes('The app restarts.')`));
    await clickCardButton('Install & restart');
    const alert = await waitFor('the install failure', () => evaluate(`document.querySelector('[data-card="updates"] [role="alert"]')?.textContent ?? null`));
    assert.equal(
      alert,
      "Could not check for updates. Please try again later. (the update's signature does not verify: the download is not the signed update)",
    );
    assert.ok(fs.readFileSync(exe).equals(fs.readFileSync(BIN)));
    assert.equal(program.exitState, null);
  });

  it('shows a download that breaks off as a download failure, not as a bad signature', async () => {
    release = releaseDocument(sign(artifact), 'cut');
    await clickCardButton('Check for updates');
    await clickCardButton('Update to 99.0.0');
    await clickCardButton('Install & restart');
    const alert = await waitFor('the download failure', () => evaluate(`document.querySelector('[data-card="updates"] [role="alert"]')?.textContent ?? null`));
    assert.equal(
      alert,
      `Could not check for updates. Please try again later. (Download failed: the transfer broke off after 0 of ${artifact.length} bytes: Connection closed)`,
    );
    assert.ok(fs.readFileSync(exe).equals(fs.readFileSync(BIN)));
    assert.equal(program.exitState, null);
  });

  it('checks again, downloads the signed update with progress, installs it and restarts', async () => {
    release = releaseDocument(sign(artifact));
    await clickCardButton('Check for updates');
    // Every width the progress bar takes reaches the test as it is drawn: the program ends right
    // after the download, and its page with it.
    const progress = [];
    await page.client.send('Runtime.enable');
    await page.client.send('Runtime.addBinding', { name: 'svProgress' });
    page.client.socket.on('message', (data) => {
      const message = JSON.parse(data.toString());
      if (message.method === 'Runtime.bindingCalled' && message.params.name === 'svProgress') progress.push(Number(message.params.payload));
    });
    await evaluate(`(() => {
      let last = null;
      new MutationObserver(() => {
        const bar = document.querySelector('[data-card="updates"] [role="progressbar"]');
        const now = bar && bar.getAttribute('aria-valuenow');
        if (bar && now !== last) window.svProgress((last = now));
      }).observe(document.body, { subtree: true, childList: true, attributes: true });
    })()`);
    await clickCardButton('Update to 99.0.0');
    await clickCardButton('Install & restart');
    const ended = await program.waitForExit(30000);
    assert.equal(ended.code, 0);
    // The bar starts at 0 and moves up in steps, never past 100 %.
    assert.equal(progress[0], 0, String(progress));
    assert.ok(progress.filter((p) => p > 0 && p < 100).length >= 3, String(progress));
    assert.ok(progress.every((p, i) => p <= 100 && (i === 0 || p > progress[i - 1])), String(progress));
    assert.ok(fs.readFileSync(exe).equals(artifact));
    const started = await waitFor('the updated program', () => {
      const now = instancesOf(exe);
      return now.length === 1 && now[0] !== program.pid ? now : null;
    });
    await sleep(500);
    assert.deepEqual(instancesOf(exe), started, 'one new program');
  });
});

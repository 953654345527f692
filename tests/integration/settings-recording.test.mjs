// The Recording page in the real settings window, started without the engine's fake permission
// prompt: only the program's own grant lets the page reach the microphone. "Show microphone names"
// reveals the names and the level test's bar rises with the fake microphone's speech.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { bridgeCall, waitFor } from './lib/program.mjs';
import { clickElement, speechWav, startWithMicrophone, writeSettings } from './lib/e2e.mjs';
import { activeWindow } from './lib/x11.mjs';

describe('the Recording page in the settings window', () => {
  let program;
  let windows;
  let settings;

  before(async () => {
    writeSettings({ 'has-completed-onboarding': true });
    const wav = await speechWav('settings-recording', 'Testing the microphone level, one two three four five six seven.');
    program = await startWithMicrophone(wav, { fakeUi: false });
    windows = await program.windows();
    const pages = await program.pages();
    settings = pages.settings;
    await waitFor('the microphone card', () => settings.client.evaluate(`!!document.querySelector('[data-block="microphone"] select')`));
    // The answer window's page is not used otherwise: its bridge may be taken over for the call.
    assert.deepEqual(await bridgeCall(pages.answer.client, 'open_settings_window'), { ok: true, value: null });
    await waitFor('"settings" focused', async () => (await activeWindow()) === windows.settings);
  });

  after(async () => {
    await program?.kill();
  });

  const entries = () => settings.client.evaluate(`[...document.querySelectorAll('[data-block="microphone"] option')].map((o) => o.textContent)`);
  const level = () => settings.client.evaluate(`document.querySelector('[role="progressbar"]') ? Number(document.querySelector('[role="progressbar"]').getAttribute('aria-valuenow')) : null`);

  it('"Show microphone names" reveals the names of the inputs', async () => {
    const before = await waitFor('the inputs listed', async () => {
      const list = await entries();
      return list.length >= 2 ? list : null;
    });
    assert.equal(before[0], 'System default');
    assert.ok(before.slice(1).every((e) => /^Microphone \d+$/.test(e)), before.join(' | '));
    await clickElement(settings, windows.settings, '[data-action="show-names"]');
    const named = await waitFor('the names', async () => {
      const list = await entries();
      return list.length >= 2 && list.slice(1).every((e) => /Fake Audio Input/.test(e)) ? list : null;
    });
    assert.equal(named[0], 'System default');
    assert.equal(await settings.client.evaluate(`!!document.querySelector('[data-action="show-names"]')`), false);
  });

  it('the level test shows the speech and ends by itself', async () => {
    await clickElement(settings, windows.settings, '[data-action="level-test"]');
    await waitFor('the level bar', async () => (await level()) !== null, { timeoutMs: 5000 });
    await waitFor('the level to rise with the speech', async () => (await level()) >= 20, { timeoutMs: 5000 });
    await waitFor('the test to end by itself', async () => (await level()) === null, { timeoutMs: 10000 });
    assert.equal(await settings.client.evaluate(`document.querySelector('[data-action="level-test"]').textContent`), 'Test');
    // Nothing reached the page shell's report of failures.
    assert.doesNotMatch(program.output, /\[settings\]/);
    assert.equal(program.exitState, null, program.output);
  });
});

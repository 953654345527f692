// The shortcut captures of the settings window in the real program, keys pressed with xdotool:
// the push-to-talk key captured on the Recording page is grabbed by the X server in place of F8 and
// starts a dictation; a combination another client holds is refused and the old key stays; a
// feature shortcut set on the shortcuts page toggles its filter from another window.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { bridgeCall, sleep, waitFor } from './lib/program.mjs';
import { clickElement, keyDown, keyUp, readSetting, silenceWav, startWithMicrophone, writeSettings } from './lib/e2e.mjs';
import { activeWindow, info, tool } from './lib/x11.mjs';

const GRAB_KEY = process.env.SV_GRAB_KEY_TOOL;
if (!GRAB_KEY) throw new Error('SV_GRAB_KEY_TOOL must name the grab_key tool');

/** Whether another client grabs the combination on the root window ("taken") or not ("free"). */
const probe = async (mods, keysym) => (await tool(GRAB_KEY, ['probe', mods, keysym])).trim();

/** A second client that holds a grab of the combination until it is ended. */
async function rivalGrab(mods, keysym) {
  const child = spawn(GRAB_KEY, ['hold', mods, keysym], { stdio: ['pipe', 'pipe', 'inherit'] });
  const answer = await new Promise((resolve) => child.stdout.once('data', (d) => resolve(String(d).trim())));
  assert.equal(answer, 'held');
  return { end: () => new Promise((resolve) => (child.on('exit', resolve), child.stdin.end())) };
}

describe('shortcut captures in the settings window', () => {
  let program;
  let windows;
  let settings;
  const started = [];

  before(async () => {
    writeSettings({ 'has-completed-onboarding': true });
    program = await startWithMicrophone(await silenceWav('settings-shortcuts', 10));
    windows = await program.windows();
    const pages = await program.pages();
    settings = pages.settings;
    await waitFor('the Recording page', () => settings.client.evaluate(`!!document.querySelector('[data-action="capture-hotkey"]')`));
    // The answer window's page is not used otherwise: its bridge may be taken over for the call.
    assert.deepEqual(await bridgeCall(pages.answer.client, 'open_settings_window'), { ok: true, value: null });
    await waitFor('"settings" focused', async () => (await activeWindow()) === windows.settings);
  });

  after(async () => {
    await tool('xdotool', ['keyup', 'ctrl', 'alt', 'shift', 'space', 'j', 'e']).catch(() => {});
    for (const child of started) child.kill();
    await program?.kill();
  });

  const text = (selector) => settings.client.evaluate(`document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);
  const hotkeyButton = '[data-action="capture-hotkey"]';

  async function capture(button, keys) {
    await clickElement(settings, windows.settings, button);
    await waitFor('the capture to listen', async () => /Listening|Hört zu|Drück/.test((await text(button)) ?? ''));
    await tool('xdotool', ['key', '--clearmodifiers', keys]);
  }

  it('captures Ctrl+Alt+Space: the X server grabs it in place of F8, and holding it starts a dictation', async () => {
    assert.equal(await probe('none', 'F8'), 'taken');
    assert.equal(await text(hotkeyButton), 'F8');
    await capture(hotkeyButton, 'ctrl+alt+space');
    await waitFor('the new key on the button', async () => (await text(hotkeyButton)) === 'Ctrl+Alt+Space');
    await waitFor('the key in settings.json', () => readSetting('global-shortcut') === 'CommandOrControl+Alt+Space');
    assert.equal(await probe('ctrl+alt', 'space'), 'taken');
    assert.equal(await probe('none', 'F8'), 'free');

    await keyDown('ctrl+alt+space');
    try {
      await waitFor('the overlay on screen', async () => (await info(windows.main)).mapState === 'IsViewable');
      // Held past the tap threshold: letting go ends the dictation rather than going hands-free.
      await sleep(1500);
    } finally {
      await keyUp('space');
      await keyUp('alt');
      await keyUp('ctrl');
    }
    // The short dictation ends (nothing heard); the overlay goes away again.
    await waitFor('the overlay hidden', async () => (await info(windows.main)).mapState !== 'IsViewable', { timeoutMs: 30000 });
    assert.equal(program.exitState, null, program.output);
  });

  it('refuses a combination another client holds: the old key stays grabbed and the page says why', async () => {
    // The other program holds Ctrl+Shift+J with Num Lock on only, so the key, pressed with Num Lock
    // off, still reaches the settings window; the program needs every lock variant and is refused.
    const rival = await rivalGrab('ctrl+shift+num', 'j');
    try {
      await capture(hotkeyButton, 'ctrl+shift+j');
      const outcome = await waitFor('the capture to end', async () => {
        const refusal = await text('[data-refusal="ptt"]');
        const shown = await text(hotkeyButton);
        return refusal !== null || shown === 'Ctrl+Shift+J' ? { refusal, shown } : null;
      });
      assert.notEqual(outcome.refusal, null, `the program took the held combination: the button shows ${outcome.shown}`);
      assert.match(await text('[data-refusal="ptt"]'), /^Not changed: the system refused this shortcut \(.*already in use by another application\)\. The previous one stays in force\.$/);
      assert.equal(await text(hotkeyButton), 'Ctrl+Alt+Space');
      assert.equal(readSetting('global-shortcut'), 'CommandOrControl+Alt+Space');
      assert.equal(await probe('ctrl+alt', 'space'), 'taken');
      assert.equal(await probe('ctrl+shift', 'j'), 'free');
    } finally {
      await rival.end();
    }
  });

  it('a feature shortcut set on the page toggles its filter from another window', async () => {
    await clickElement(settings, windows.settings, 'aside button[data-section="toggles"]');
    await waitFor('the shortcuts page', () => settings.client.evaluate(`!!document.querySelector('[data-section-page="toggles"]')`));
    await clickElement(settings, windows.settings, '[data-section-page="toggles"] section button[aria-expanded="false"]');
    const button = '[data-shortcut-button="toggle_emojis"]';
    await capture(button, 'alt+e');
    await waitFor('the shortcut on its button', async () => (await text(button)) === 'Alt+KeyE');
    await waitFor('the shortcut in settings.json', () => readSetting('feature-shortcuts')?.toggle_emojis === 'Alt+KeyE');
    assert.equal(await probe('alt', 'e'), 'taken');

    const terminal = spawn('xterm', ['-title', 'another window'], { stdio: 'ignore' });
    started.push(terminal);
    const other = await waitFor('the terminal window', async () => {
      const out = await tool('xdotool', ['search', '--name', '^another window$']).catch(() => '');
      return Number(out.split('\n')[0]) || null;
    });
    await tool('xdotool', ['windowactivate', '--sync', String(other)]).catch(() => {});
    await waitFor('the terminal in front', async () => (await activeWindow()) === other);
    const before = readSetting('ai-filters')?.custom?.add_emojis ?? false;
    await tool('xdotool', ['key', 'alt+e']);
    await waitFor('the filter toggled', () => readSetting('ai-filters')?.custom?.add_emojis === !before);
    assert.equal(readSetting('ai-filters').preset, 'custom');
    await sleep(200);
    assert.equal(program.exitState, null, program.output);
  });
});

// The settings window in the real program: its frame reaches every section, closing it only hides
// it, and the tray's "Settings" and a second launch bring it back, minimised or not, on the section
// it showed.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Program, sleep, waitFor } from './lib/program.mjs';
import { chooseTrayItem, clickElement, writeSettings } from './lib/e2e.mjs';
import { activeWindow, info, netWmStates, tool } from './lib/x11.mjs';

const sections = ['recording', 'provider', 'filters', 'dictionary', 'snippets', 'insertion', 'toggles', 'history', 'help', 'support'];

describe('settings window', () => {
  let program;
  let windows;
  let page;
  const started = [];

  before(async () => {
    writeSettings({ 'has-completed-onboarding': true });
    program = await Program.start();
    started.push(program);
    windows = await program.windows();
    page = (await program.pages()).settings;
    await waitFor('the settings frame', () => page.client.evaluate(`!!document.querySelector('[data-page="settings"] aside nav')`));
  });

  after(async () => {
    for (const p of started) await p.kill();
  });

  const active = () => page.client.evaluate(`document.querySelector('main[data-active-section]').getAttribute('data-active-section')`);
  const mountedPages = () => page.client.evaluate(`[...document.querySelectorAll('[data-section-page]')].map((e) => e.getAttribute('data-section-page'))`);
  const shown = async () => (await info(windows.settings)).mapState === 'IsViewable' && !(await netWmStates(windows.settings)).includes('_NET_WM_STATE_HIDDEN');
  const focusSettings = async () => {
    await waitFor('"settings" focused', async () => (await activeWindow()) === windows.settings);
  };

  it('shows the frame, and every section is reachable with the mouse', async () => {
    assert.equal(await active(), 'recording');
    await focusSettings();
    for (const id of sections) {
      const inSidebar = await page.client.evaluate(`!!document.querySelector('aside button[data-section="${id}"]')`);
      if (!inSidebar) await clickElement(page, windows.settings, 'aside button[data-section="filters"]');
      await clickElement(page, windows.settings, `button[data-section="${id}"]`);
      await waitFor(`the section "${id}"`, async () => (await active()) === id);
      assert.deepEqual(await mountedPages(), [id]);
    }
    assert.equal(program.exitState, null, program.output);
  });

  it('opens Help with F1', async () => {
    await clickElement(page, windows.settings, 'aside button[data-section="history"]');
    await waitFor('the section "history"', async () => (await active()) === 'history');
    await tool('xdotool', ['key', 'F1']);
    await waitFor('the section "help"', async () => (await active()) === 'help');
  });

  it('hides on the window manager\'s close; the tray\'s "Settings" brings it back on the same section', async () => {
    await clickElement(page, windows.settings, 'aside button[data-section="toggles"]');
    await waitFor('the section "toggles"', async () => (await active()) === 'toggles');
    await focusSettings();
    const hidden = async () => (await info(windows.settings)).mapState === 'IsUnMapped';
    // A close pressed while the window manager still hands the focus over is dropped; press again.
    for (let attempt = 1; ; attempt++) {
      await tool('xdotool', ['key', '--clearmodifiers', 'alt+F4']);
      try {
        await waitFor('"settings" hidden', hidden, { timeoutMs: 8000 });
        break;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
    assert.equal(program.exitState, null, 'the program keeps running');
    await chooseTrayItem(program, 'Settings', windows);
    await waitFor('"settings" shown again', shown);
    await focusSettings();
    assert.equal(await active(), 'toggles');
  });

  for (const way of ['the tray\'s "Settings"', 'a second launch']) {
    it(`brings a minimised window back with ${way}`, async () => {
      await tool('xdotool', ['windowminimize', '--sync', String(windows.settings)]);
      await waitFor('"settings" minimised', async () => !(await shown()));
      await sleep(300);
      if (way === 'a second launch') {
        const second = await Program.start({ devtools: false });
        started.push(second);
        const { code, signal } = await second.waitForExit();
        assert.deepEqual({ code, signal }, { code: 0, signal: null }, second.output);
      } else {
        await chooseTrayItem(program, 'Settings', windows);
      }
      await waitFor('"settings" shown and not minimised', shown);
      await focusSettings();
      assert.equal(await active(), 'toggles');
    });
  }
});

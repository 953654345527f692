// The help and the release notes in the real program: the notes of the versions since the one last
// seen are shown once, and not again after "Got it" and a restart; F1 with the real mouse over a
// setting opens its help topic.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { clickElement, readSetting, writeSettings } from './lib/e2e.mjs';
import { Program, sleep, waitFor } from './lib/program.mjs';
import { info, tool } from './lib/x11.mjs';

describe('help and release notes', () => {
  const started = [];
  let windows;
  let page;

  async function start() {
    const program = await Program.start();
    started.push(program);
    windows = await program.windows();
    page = (await program.pages()).settings;
    await waitFor('the settings frame', () => page.client.evaluate(`!!document.querySelector('[data-page="settings"] aside nav')`));
    return program;
  }

  before(() => writeSettings({ 'has-completed-onboarding': true, 'last-seen-version': '1.15.3', 'app-language': 'en' }));

  after(async () => {
    for (const p of started) await p.kill();
  });

  const evaluate = (script) => page.client.evaluate(script);
  const dialogSections = () => evaluate(`[...document.querySelectorAll('[role="dialog"] h3')].map((h) => h.textContent)`);

  it('shows the notes of 1.15.8 and 1.15.5 once; after "Got it" and a restart none', async () => {
    const first = await start();
    const sections = await waitFor('the what\'s-new dialog', async () => {
      const shown = await dialogSections();
      return shown.length > 0 ? shown : null;
    });
    assert.deepEqual(sections, ['1.15.8 · Just ask', '1.15.5 · Hear it, see it, send it safely']);
    assert.equal(await evaluate(`document.querySelector('[role="dialog"] h2').textContent`), 'New in version 1.15.8');
    await clickElement(page, windows.settings, '[role="dialog"] button');
    await waitFor('the dialog closed', async () => (await dialogSections()).length === 0);
    await waitFor('"last-seen-version" stored', () => readSetting('last-seen-version') === '1.15.8');
    await first.kill();

    await start();
    // Once the version is known the updates card shows it; the rule has run by then.
    await clickElement(page, windows.settings, 'aside button[data-section="support"]');
    await waitFor('the installed version', () => evaluate(`document.querySelector('[data-update-status]')?.textContent.startsWith('Installed: 1.15.8') ?? false`));
    await sleep(500);
    assert.deepEqual(await dialogSections(), []);
    assert.equal(readSetting('last-seen-version'), '1.15.8');
  });

  it('F1 with the mouse over a setting opens its topic, centred, with the search field focused', async () => {
    await clickElement(page, windows.settings, 'aside button[data-section="filters"]');
    const box = await waitFor('the output language card', () =>
      evaluate(`(() => {
        const select = document.querySelector('[data-card="output-language"] select');
        select?.scrollIntoView({ block: 'center' });
        const r = select?.getBoundingClientRect();
        return r && r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
      })()`),
    );
    const at = await info(windows.settings);
    await tool('xdotool', ['mousemove', String(Math.round(at.x + box.x)), String(Math.round(at.y + box.y))]);
    await sleep(150);
    await tool('xdotool', ['key', 'F1']);
    const state = await waitFor('the help on "translate"', async () => {
      const now = await evaluate(`({
        section: document.querySelector('main').getAttribute('data-active-section'),
        expanded: [...document.querySelectorAll('[data-help-page] [data-expanded="true"]')].map((r) => r.id),
        searchFocused: document.activeElement?.getAttribute('type') === 'search',
      })`);
      return now.section === 'help' && now.searchFocused ? now : null;
    });
    assert.deepEqual(state, { section: 'help', expanded: ['help-translate'], searchFocused: true });
    const centred = await waitFor('the row scrolled to the middle', () =>
      evaluate(`(() => {
        const r = document.getElementById('help-translate').getBoundingClientRect();
        const p = document.querySelector('[data-help-boundary]').getBoundingClientRect();
        return Math.abs((r.top + r.bottom) / 2 - (p.top + p.bottom) / 2) < 40;
      })()`),
    );
    assert.equal(centred, true);
  });
});

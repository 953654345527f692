// The Text & style page's app-specific styles in the real program: the app picker lists a real X11
// window of the session by its executable, picking it assigns it, and the next dictation with that
// window in front carries the assigned style's guidance to the provider; the style trial asks the
// provider and shows its answer; deleting a style asks through the engine's confirmation dialog.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { chatAnswer, holdKey, programSession, readSetting, waitFor } from './lib/e2e.mjs';
import { activeWindow, info, tool, windowIdsOf } from './lib/x11.mjs';

const CLEANED = 'Styled through the mock clean-up.';
const DOCUMENT_GUIDANCE = 'CONTEXT: The text goes into a document. Use complete sentences and well-structured paragraphs.';
const EMAIL_GUIDANCE = 'CONTEXT: The text goes into an email.';

const evaluate = (page, code) => page.client.evaluate(code);
const click = (page, selector) =>
  evaluate(page, `(() => { const e = document.querySelector(${JSON.stringify(selector)}); if (!e) return false; e.click(); return true; })()`);
async function clickWhenThere(page, selector) {
  await waitFor(selector, () => click(page, selector));
}
const systemPromptOf = (request) => request.body.messages.find((m) => m.role === 'system')?.content ?? '';

describe('app-specific styles', () => {
  const s = programSession({ speech: 'Please write this down for the document.', settings: { 'has-completed-onboarding': true } });

  async function showTextStyle() {
    const page = s.pages.settings;
    await clickWhenThere(page, 'aside button[data-section="filters"]');
    await waitFor('the app styles block', () => evaluate(page, `!!document.querySelector('[data-block="app-styles"] [data-block="style-editor"]')`));
    return page;
  }

  it('lists the open test window by its executable, assigns it when picked, and the dictation there uses its style', async () => {
    const page = await showTextStyle();
    await clickWhenThere(page, '[data-block="assignments"] > div > button');
    const entry = await waitFor('the test window in the picker', () =>
      evaluate(
        page,
        `(() => { const e = document.querySelector('[data-picker-entry="test_window"]');
          return e && { text: e.textContent, title: e.title, open: !!e.querySelector('[aria-label="open"]') }; })()`,
      ),
    );
    assert.deepEqual(entry, { text: 'Test_window · Neutral', title: 'test_window', open: true });
    await click(page, '[data-picker-entry="test_window"]');
    await waitFor('the assignment stored', () => readSetting('app-styles')?.length === 1);
    assert.deepEqual(readSetting('app-styles'), [{ key: 'exe:test_window', name: 'Test_window', category: 'document' }]);
    assert.equal(await evaluate(page, `document.querySelector('select[aria-label="Style for Test_window"]').value`), 'document');

    await s.fresh(chatAnswer(CLEANED));
    await holdKey(s, 2500);
    await s.text.waitForText('the cleaned-up text in the test window', (t) => t === CLEANED);
    const chats = s.mock.seen('chat');
    assert.equal(chats.length, 1);
    assert.ok(systemPromptOf(chats[0]).includes(DOCUMENT_GUIDANCE), systemPromptOf(chats[0]));
  });

  it('sends the trial to the provider with the style being edited and shows the answer', async () => {
    const page = await showTextStyle();
    await s.fresh(chatAnswer('Hi everyone,\n\nthe release moves to Friday.'));
    await clickWhenThere(page, '[data-style="email"] > button');
    await clickWhenThere(page, '[data-style="email"] [data-trial] button');
    const shown = await waitFor('the trial answer', () => evaluate(page, `document.querySelector('[data-trial-result]')?.textContent ?? null`));
    assert.equal(shown, 'Hi everyone,\n\nthe release moves to Friday.');
    assert.equal(await evaluate(page, `document.querySelector('[data-trial-result]').getAttribute('data-trial-result')`), 'done');
    const chats = s.mock.seen('chat');
    assert.equal(chats.length, 1);
    assert.equal(chats[0].service, 'groq');
    assert.equal(chats[0].body.temperature, 0);
    assert.ok(systemPromptOf(chats[0]).includes(EMAIL_GUIDANCE), systemPromptOf(chats[0]));
    assert.match(JSON.stringify(chats[0].body.messages), /uhm hi everyone so quick update the release moves to friday/);
  });

  it("asks before deleting a style in the engine's own confirmation dialog: Escape keeps it, Return deletes it", async () => {
    const page = await showTextStyle();
    await clickWhenThere(page, '[data-block="style-editor"] > div > button');
    await waitFor('the new style stored', () => readSetting('styles')?.added?.length === 1);
    const id = readSetting('styles').added[0].id;
    const pressDelete = () =>
      // The confirmation holds the page's script until it is answered: the click runs on its own,
      // and nothing is asked of the page while the dialog is open.
      evaluate(page, `setTimeout(() => [...document.querySelectorAll('[data-style="${id}"] button')].find((b) => b.textContent === 'Delete').click(), 0), true`);
    const dialogOpen = async () => {
      const before = new Set([s.windows.main, s.windows.settings, s.windows.answer]);
      return waitFor('the confirmation dialog in front, over the settings window', async () => {
        const active = await activeWindow();
        if (before.has(active) || !(await windowIdsOf(s.program.pid)).includes(active)) return null;
        const props = await tool('xprop', ['-id', String(active), '_NET_WM_WINDOW_TYPE', 'WM_TRANSIENT_FOR']).catch(() => '');
        return props.includes('_NET_WM_WINDOW_TYPE_DIALOG') && props.includes(`0x${s.windows.settings.toString(16)}`) ? active : null;
      });
    };
    const dialogGone = (dialog) => waitFor('the dialog closed', async () => (await info(dialog).catch(() => null))?.mapState !== 'IsViewable');

    await pressDelete();
    let dialog = await dialogOpen();
    await tool('xdotool', ['key', 'Escape']);
    await dialogGone(dialog);
    assert.equal(await evaluate(page, `!!document.querySelector('[data-style="${id}"]')`), true);
    assert.equal(readSetting('styles').added.length, 1);

    await pressDelete();
    dialog = await dialogOpen();
    await tool('xdotool', ['key', 'Return']);
    await dialogGone(dialog);
    await waitFor('the style deleted', () => readSetting('styles')?.added?.length === 0);
    assert.equal(await evaluate(page, `!!document.querySelector('[data-style="${id}"]')`), false);
  });
});

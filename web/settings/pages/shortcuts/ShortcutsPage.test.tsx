import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { translateUiText } from '../../../shell/translations';
import { goTo, openSettings, press, settle, shownPage, type OpenWindow } from '../recording/testing';
import { captureText } from './accelerator';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const hotkeyButton = () => document.querySelector<HTMLButtonElement>('[data-action="capture-hotkey"]')!;
const featureButton = (id: string) => document.querySelector<HTMLButtonElement>(`[data-shortcut-button="${id}"]`)!;
const stored = (w: OpenWindow, key: string) => w.ports.store.data.get(key);
const backEnd = (w: OpenWindow) => w.invoked.map((c) => [c.command, c.args]);

async function click(element: Element) {
  await act(async () => void fireEvent.click(element));
  await settle();
}

/** Opens the toggles page with its shortcut block unfolded. */
async function shortcutsPage(w: OpenWindow) {
  await goTo('Keyboard & voice shortcuts');
  await click(screen.getByRole('button', { name: /Feature Toggle Shortcuts/ }));
  return w;
}

describe('captureText', () => {
  it.each([
    ['Control, Alt and Space', { code: 'Space', ctrlKey: true, altKey: true, shiftKey: false, metaKey: false }, 'CommandOrControl+Alt+Space'],
    ['every prefix, in fixed order', { code: 'KeyK', ctrlKey: true, altKey: true, shiftKey: true, metaKey: false }, 'CommandOrControl+Alt+Shift+KeyK'],
    ['a plain key', { code: 'F9', ctrlKey: false, altKey: false, shiftKey: false, metaKey: false }, 'F9'],
    ['Shift alone', { code: 'ShiftLeft', ctrlKey: false, altKey: false, shiftKey: true, metaKey: false }, null],
    ['AltGr alone', { code: 'AltRight', ctrlKey: false, altKey: true, shiftKey: false, metaKey: false }, null],
    ['Super alone', { code: 'MetaLeft', ctrlKey: false, altKey: false, shiftKey: false, metaKey: true }, null],
    ['a key while Super is held', { code: 'KeyA', ctrlKey: false, altKey: false, shiftKey: false, metaKey: true }, null],
  ])('%s', (_name, key, text) => {
    expect(captureText(key)).toBe(text);
  });
});

describe('the key capture', () => {
  it('Control, Alt, Space: stores and registers "CommandOrControl+Alt+Space" and shows its label in both languages', async () => {
    const w = await openSettings({ 'global-shortcut': 'F8' });
    await click(hotkeyButton());
    expect(hotkeyButton().textContent).toBe('Listening for keystroke...');
    expect(await press('ControlLeft', { ctrl: true })).toBe(true);
    expect(await press('AltLeft', { ctrl: true, alt: true })).toBe(true);
    expect(hotkeyButton().textContent).toBe('Listening for keystroke...');
    expect(await press('Space', { ctrl: true, alt: true, key: ' ' })).toBe(true);
    expect(backEnd(w)).toEqual([['update_hotkey', { newShortcut: 'CommandOrControl+Alt+Space' }]]);
    expect(stored(w, 'global-shortcut')).toBe('CommandOrControl+Alt+Space');
    expect(hotkeyButton().textContent).toBe('Ctrl+Alt+Space');
    await click(screen.getByRole('radio', { name: 'DE' }));
    expect(hotkeyButton().textContent).toBe('Strg+Alt+Leertaste');
  });

  it('Shift alone changes nothing and the capture goes on', async () => {
    const w = await openSettings({ 'global-shortcut': 'F8' });
    await click(hotkeyButton());
    expect(await press('ShiftLeft', { shift: true })).toBe(true);
    expect(backEnd(w)).toEqual([]);
    expect(hotkeyButton().textContent).toBe('Listening for keystroke...');
    await press('F9');
    expect(stored(w, 'global-shortcut')).toBe('F9');
  });

  it('a key pressed while Super is held is ignored: Super+A does not become a plain "KeyA"', async () => {
    const w = await openSettings({ 'global-shortcut': 'F8' });
    await click(hotkeyButton());
    await press('MetaLeft', { meta: true });
    expect(await press('KeyA', { meta: true, key: 'a' })).toBe(true);
    expect(backEnd(w)).toEqual([]);
    expect(stored(w, 'global-shortcut')).toBe('F8');
    expect(hotkeyButton().textContent).toBe('Listening for keystroke...');
    await press('Pause');
    expect(backEnd(w)).toEqual([['update_hotkey', { newShortcut: 'Pause' }]]);
  });

  it('Escape in a feature capture becomes that feature\'s shortcut', async () => {
    const w = await shortcutsPage(await openSettings());
    await click(featureButton('toggle_emojis'));
    expect(featureButton('toggle_emojis').textContent).toBe('Listening...');
    expect(featureButton('toggle_emojis').className).toContain('cyan');
    await press('Escape');
    expect(backEnd(w)).toEqual([['update_feature_shortcut', { id: 'toggle_emojis', newShortcut: 'Escape' }]]);
    expect(stored(w, 'feature-shortcuts')).toMatchObject({ toggle_emojis: 'Escape', toggle_grammar: 'none' });
    expect(featureButton('toggle_emojis').textContent).toBe('Escape');
  });

  it('with both captures pending the next key goes to push-to-talk, the following one to the feature', async () => {
    const w = await openSettings({ 'global-shortcut': 'F8' });
    await click(hotkeyButton());
    await shortcutsPage(w);
    await click(featureButton('toggle_clipboard'));
    expect(featureButton('toggle_clipboard').className).toContain('amber');
    await press('F9');
    expect(stored(w, 'global-shortcut')).toBe('F9');
    expect(featureButton('toggle_clipboard').textContent).toBe('Listening...');
    await press('KeyK', { alt: true, shift: true, key: 'K' });
    expect(backEnd(w)).toEqual([
      ['update_hotkey', { newShortcut: 'F9' }],
      ['update_feature_shortcut', { id: 'toggle_clipboard', newShortcut: 'Alt+Shift+KeyK' }],
    ]);
    expect(featureButton('toggle_clipboard').textContent).toBe('Alt+Shift+KeyK');
  });

  it('F1 and Enter during a capture become the captured key; the section does not change', async () => {
    const w = await openSettings({ 'global-shortcut': 'F8' });
    await click(hotkeyButton());
    expect(await press('F1', { key: 'F1' })).toBe(true);
    expect(shownPage()).toBe('recording');
    expect(hotkeyButton().textContent).toBe('F1');
    hotkeyButton().focus();
    await click(hotkeyButton());
    expect(await press('Enter', { key: 'Enter' })).toBe(true);
    expect(shownPage()).toBe('recording');
    expect(hotkeyButton().textContent).toBe('Enter');
    expect(w.invoked.map((c) => c.args.newShortcut)).toEqual(['F1', 'Enter']);
    // Outside a capture F1 opens the help again.
    await press('F1', { key: 'F1' });
    expect(shownPage()).not.toBe('recording');
  });

  it('a capture started on "toggles" is ended by the next key-down on another section', async () => {
    const w = await shortcutsPage(await openSettings({ 'global-shortcut': 'F8' }));
    await click(featureButton('toggle_grammar'));
    await goTo('Recording');
    expect(shownPage()).toBe('recording');
    await press('KeyG', { alt: true, key: 'g' });
    expect(backEnd(w)).toEqual([['update_feature_shortcut', { id: 'toggle_grammar', newShortcut: 'Alt+KeyG' }]]);
    expect(stored(w, 'global-shortcut')).toBe('F8');
    expect(hotkeyButton().textContent).toBe('F8');
    await shortcutsPage(w);
    expect(featureButton('toggle_grammar').textContent).toBe('Alt+KeyG');
  });

  it('a push-to-talk key the back end refuses is neither stored nor shown; the old one is registered again and the refusal shown', async () => {
    const w = await openSettings({ 'global-shortcut': 'F9' });
    const refusal = 'The shortcut "Ctrl+Alt+KeyK" is already in use by another application';
    w.refuse((c) => c.args.newShortcut === 'CommandOrControl+Alt+KeyK', refusal);
    const console = vi.spyOn(globalThis.console, 'error').mockImplementation(() => undefined);
    await click(hotkeyButton());
    await press('KeyK', { ctrl: true, alt: true, key: 'k' });
    expect(backEnd(w)).toEqual([
      ['update_hotkey', { newShortcut: 'CommandOrControl+Alt+KeyK' }],
      ['update_hotkey', { newShortcut: 'F9' }],
    ]);
    expect(stored(w, 'global-shortcut')).toBe('F9');
    expect(w.ports.store.log.filter((op) => op === 'set:global-shortcut')).toEqual([]);
    expect(hotkeyButton().textContent).toBe('F9');
    expect(console).toHaveBeenCalledWith('Failed to update ptt hotkey:', refusal);
    expect(screen.getByRole('alert').textContent).toBe(
      `Not changed: the system refused this shortcut (${refusal}). The previous one stays in force.`,
    );
    await click(screen.getByRole('radio', { name: 'DE' }));
    expect(screen.getByRole('alert').textContent).toBe(
      `Nicht geändert: Das System hat diese Tastenkombination abgelehnt (${refusal}). Die bisherige bleibt aktiv.`,
    );
    // The next capture that the back end takes removes the message.
    await click(hotkeyButton());
    expect(screen.queryByRole('alert')).toBeNull();
    await press('F10');
    expect(stored(w, 'global-shortcut')).toBe('F10');
  });

  it('without a stored key a refused push-to-talk capture registers the key the page shows (F8)', async () => {
    const w = await openSettings();
    w.refuse((c) => c.args.newShortcut === 'KeyQ', 'refused');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await click(hotkeyButton());
    await press('KeyQ');
    expect(w.invoked.map((c) => c.args.newShortcut)).toEqual(['KeyQ', 'F8']);
    expect(w.ports.store.data.has('global-shortcut')).toBe(false);
  });

  it('a refused feature shortcut keeps the stored one, registers it again and shows the refusal in its row', async () => {
    const w = await shortcutsPage(await openSettings({ 'feature-shortcuts': { toggle_bullets: 'Alt+KeyB' } }));
    w.refuse((c) => c.args.newShortcut === 'KeyZ', 'Invalid shortcut: nope');
    const console = vi.spyOn(globalThis.console, 'error').mockImplementation(() => undefined);
    await click(featureButton('toggle_bullets'));
    await press('KeyZ');
    expect(backEnd(w)).toEqual([
      ['update_feature_shortcut', { id: 'toggle_bullets', newShortcut: 'KeyZ' }],
      ['update_feature_shortcut', { id: 'toggle_bullets', newShortcut: 'Alt+KeyB' }],
    ]);
    expect(stored(w, 'feature-shortcuts')).toEqual({ toggle_bullets: 'Alt+KeyB' });
    expect(featureButton('toggle_bullets').textContent).toBe('Alt+KeyB');
    expect(console).toHaveBeenCalledWith('Failed to update feature hotkey toggle_bullets:', 'Invalid shortcut: nope');
    expect(document.querySelector('[data-refusal="toggle_bullets"]')!.textContent).toContain('(Invalid shortcut: nope)');
  });
});

describe('handleClearFeatureShortcut', () => {
  it('shows "Not set", stores "none" on the map as stored now and sends "none" to the back end', async () => {
    const w = await shortcutsPage(await openSettings({ 'feature-shortcuts': { toggle_grammar: 'Alt+KeyG' } }));
    // Another window stored a shortcut meanwhile: clearing one entry keeps it.
    w.ports.store.data.set('feature-shortcuts', { toggle_grammar: 'Alt+KeyG', toggle_fillers: 'Alt+KeyF' });
    const clear = document.querySelector('[data-clear-shortcut="toggle_grammar"]')!;
    expect(clear.getAttribute('title')).toBe('Clear shortcut');
    await click(clear);
    expect(featureButton('toggle_grammar').textContent).toBe('Not set');
    expect(document.querySelector('[data-clear-shortcut="toggle_grammar"]')).toBeNull();
    expect(stored(w, 'feature-shortcuts')).toMatchObject({ toggle_grammar: 'none', toggle_fillers: 'Alt+KeyF' });
    expect(backEnd(w)).toEqual([['update_feature_shortcut', { id: 'toggle_grammar', newShortcut: 'none' }]]);
    await click(screen.getByRole('radio', { name: 'DE' }));
    expect(featureButton('toggle_grammar').textContent).toBe('Nicht belegt');
  });

  it('writes a failed back-end call to the console and keeps "Not set"', async () => {
    const w = await shortcutsPage(await openSettings({ 'feature-shortcuts': { toggle_emojis: 'F7' } }));
    w.refuse(() => true, 'bridge gone');
    const console = vi.spyOn(globalThis.console, 'error').mockImplementation(() => undefined);
    await click(document.querySelector('[data-clear-shortcut="toggle_emojis"]')!);
    expect(console).toHaveBeenCalledWith('Failed to clear feature shortcut toggle_emojis:', 'bridge gone');
    expect(stored(w, 'feature-shortcuts')).toMatchObject({ toggle_emojis: 'none' });
    expect(featureButton('toggle_emojis').textContent).toBe('Not set');
  });
});

describe('the voice toggles', () => {
  it('store the phrase untrimmed after every keystroke; the clear button stores an empty phrase and hides', async () => {
    const w = await openSettings({ 'voice-toggles': { toggle_grammar: 'grammar please' } });
    await goTo('Keyboard & voice shortcuts');
    await click(screen.getByRole('button', { name: /Voice Toggle Triggers/ }));
    const field = screen.getByLabelText('Add Fitting Emojis') as HTMLInputElement;
    expect(field.placeholder).toBe('e.g. "emojis on"');
    const typed = ' emojis on ';
    for (let i = 1; i <= typed.length; i++) {
      await act(async () => void fireEvent.change(field, { target: { value: typed.slice(0, i) } }));
      await settle();
    }
    expect(w.ports.store.saves.map((s) => (s['voice-toggles'] as Record<string, string>).toggle_emojis)).toEqual(
      Array.from({ length: typed.length }, (_, i) => typed.slice(0, i + 1)),
    );
    expect(stored(w, 'voice-toggles')).toMatchObject({ toggle_emojis: ' emojis on ', toggle_grammar: 'grammar please' });
    expect(field.value).toBe(' emojis on ');
    const clear = document.querySelector('[data-clear-trigger="toggle_emojis"]')!;
    expect(clear.getAttribute('title')).toBe('Clear trigger');
    await click(clear);
    expect(stored(w, 'voice-toggles')).toMatchObject({ toggle_emojis: '', toggle_grammar: 'grammar please' });
    expect(document.querySelector('[data-clear-trigger="toggle_emojis"]')).toBeNull();
    expect(field.value).toBe('');
  });
});

describe('the page texts', () => {
  it('shows the headings in the interface language and leaves the English-only texts to the translator', async () => {
    await openSettings({}, 'de');
    await goTo('Tastatur- & Sprach-Schnellschalter');
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Tastatur- & Sprach-Schnellschalter');
    expect(screen.getByText('Filter per Taste oder Sprache umschalten, ohne dieses Fenster zu öffnen.')).toBeTruthy();
    for (const [en, de] of [
      ['Feature Toggle Shortcuts', 'Funktions-Kurzbefehle'],
      ['Voice Toggle Triggers', 'Sprach-Auslöser für Umschalter'],
      ['Listening...', 'Hört zu …'],
      ['Clear shortcut', 'Kurzbefehl löschen'],
      ['Clear trigger', 'Auslöser löschen'],
      ['Enable Clipboard AI Context', 'KI-Kontext aus Zwischenablage aktivieren'],
      ['Listening for keystroke...', 'Drück jetzt die gewünschte Taste …'],
    ]) {
      expect(translateUiText(en, 'de')).toBe(de);
    }
    // Texts chosen for the language are marked so the translator leaves them alone.
    expect(screen.getByRole('heading', { level: 2 }).closest('[translate="no"]')).not.toBeNull();
    expect(screen.getByText('Feature Toggle Shortcuts').closest('[translate="no"]')).toBeNull();
  });
});

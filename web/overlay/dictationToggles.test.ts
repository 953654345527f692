import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { flush, harness, t0 } from './dictationTesting';
import { toggleNoticeText } from './dictationToggles';

beforeEach(() => {
  vi.useFakeTimers({ now: t0 });
});
afterEach(() => {
  vi.useRealTimers();
});

const allDefaults = {
  remove_fillers: true,
  fix_grammar: true,
  preserve_code: false,
  add_emojis: false,
  bullet_points: false,
  use_clipboard: false,
  auto_enter: false,
};

describe('toggleFeature', () => {
  test.each([
    { name: 'nothing stored', stored: undefined, after: { preset: 'custom', custom: { ...allDefaults, add_emojis: true } } },
    {
      name: 'a stored record keeps its other fields and switches',
      stored: { preset: 'casual', custom: { ...allDefaults, add_emojis: true, fix_grammar: false }, extra: 1 },
      after: { preset: 'custom', custom: { ...allDefaults, add_emojis: false, fix_grammar: false }, extra: 1 },
    },
    { name: 'a record without custom', stored: { preset: 'default' }, after: { preset: 'custom', custom: { ...allDefaults, add_emojis: true } } },
    {
      name: 'a partial custom record',
      stored: { preset: 'custom', custom: { remove_fillers: false } },
      after: { preset: 'custom', custom: { ...allDefaults, remove_fillers: false, add_emojis: true } },
    },
    { name: 'a stored value that is no record', stored: 'broken', after: { preset: 'custom', custom: { ...allDefaults, add_emojis: true } } },
  ])('$name', async ({ stored, after }) => {
    const h = harness({ settings: stored === undefined ? {} : { 'ai-filters': stored } });
    expect(await h.controller.toggleFeature('toggle_emojis')).toBe(true);
    expect(h.store.data.get('ai-filters')).toEqual(after);
    expect(h.store.saves).toHaveLength(1);
    expect(h.emitted).toEqual([{ name: 'filters-changed', payload: { value: after } }]);
  });

  test('while idle: the notice shows for 1.8 s, then the overlay hides and "Ready..." is set', async () => {
    const h = harness();
    await h.controller.toggleFeature('toggle_emojis');
    expect(h.controller.view.get().status).toBe('Emojis: on ✓');
    expect(h.windowCalls).toEqual(['show']);
    await vi.advanceTimersByTimeAsync(1799);
    expect(h.windowCalls).toEqual(['show']);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.windowCalls).toEqual(['show', 'hide']);
    expect(h.controller.view.get().status).toBe('Ready...');
  });

  test('during a hands-free recording the notice replaces the status and the overlay stays', async () => {
    const h = harness();
    void h.controller.handlePress();
    await flush();
    await vi.advanceTimersByTimeAsync(300);
    h.controller.handleRelease();
    await h.controller.handleFeatureHotkey('toggle_grammar');
    expect(h.controller.view.get().status).toBe('Fix grammar: off');
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.windowCalls).not.toContain('hide');
    expect(h.controller.view.get().status).toBe('Fix grammar: off');
  });

  test('while a dictation is being processed the notice never hides the overlay', async () => {
    const h = harness();
    const transcript = new Promise<string>(() => undefined);
    h.transcribe.mockImplementation(() => transcript);
    void h.controller.handlePress();
    await flush();
    h.mic.segment().finalBytes = 1000;
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.handleRelease();
    await flush();
    expect(h.controller.keyState()).toBe('idle');
    expect(h.controller.isBusy()).toBe(true);
    await h.controller.toggleFeature('toggle_bullets');
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.windowCalls).not.toContain('hide');
  });

  test.each([['toggle_live'], ['preserve_code'], [42], [null]])('%s has no switch: false, nothing stored', async (id) => {
    const h = harness();
    expect(await h.controller.toggleFeature(id)).toBe(false);
    await h.controller.handleFeatureHotkey(id);
    expect(h.store.data.has('ai-filters')).toBe(false);
    expect(h.windowCalls).toEqual([]);
  });

  test('a failing store from a shortcut is written to the console', async () => {
    const h = harness();
    h.store.failing.add('save');
    await h.controller.handleFeatureHotkey('toggle_emojis');
    expect(h.consoleLines).toEqual(['Failed to toggle feature via shortcut: store save failed']);
  });
});

test.each([
  ['add_emojis', true, 'en', 'Emojis: on ✓'],
  ['add_emojis', true, 'de', 'Emojis: an ✓'],
  ['auto_enter', false, 'de', 'Automatisch senden: aus'],
  ['use_clipboard', false, 'en', 'Clipboard AI: off'],
] as const)('notice of %s %s in %s', (filter, on, language, text) => {
  expect(toggleNoticeText(filter, on, language)).toBe(text);
});

import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../shell/i18n';
import { settingsPorts, type TestSettingsPorts } from '../testing/settingsPorts';
import { loadSettings } from './loader';
import { useSettings, type Settings } from './useSettings';
import { initialSettingsValues, type SettingsValues } from './values';
import { setterName, type Setters } from './members';

afterEach(cleanup);

function mount(ports: TestSettingsPorts) {
  const wrapper = ({ children }: { children?: ReactNode }) => <I18nProvider ports={ports.i18n}>{children}</I18nProvider>;
  return renderHook(() => useSettings(ports), { wrapper });
}

/** Mounts and waits until the loader has asked for the model list, the last thing it waits for before the onboarding step. */
async function loaded(stored: Record<string, unknown> = {}, keys: Record<string, string> = {}) {
  const ports = settingsPorts({ 'has-completed-onboarding': true, ...stored }, keys);
  const hook = mount(ports);
  await waitFor(() => expect(ports.modelRequests).toHaveLength(1));
  await act(async () => {
    await Promise.resolve();
  });
  return { ports, hook };
}

describe('the loader', () => {
  it.each([
    ['500 is replaced by 1000, written and saved', 500, 1000, [1000]],
    ['a text is replaced too', '1000', 1000, [1000]],
    ['0 (history off) is kept, nothing written', 0, 0, []],
    ['-1 (keep all) is kept, nothing written', -1, -1, []],
    ['10000 is kept', 10000, 10000, []],
  ])('"history-limit": %s', async (_name, stored, shown, written) => {
    const { ports, hook } = await loaded({ 'history-limit': stored });
    expect(hook.result.current.historyLimit).toBe(shown);
    expect(ports.store.saves.map((s) => s['history-limit'])).toEqual(written);
  });

  it('leaves an absent "history-limit" absent and shows 1000', async () => {
    const { ports, hook } = await loaded();
    expect(hook.result.current.historyLimit).toBe(1000);
    expect(ports.store.data.has('history-limit')).toBe(false);
    expect(ports.store.log.filter((op) => op.startsWith('set'))).toEqual([]);
  });

  it.each([
    ['empty text', '', 'F8'],
    ['absent', undefined, 'F8'],
    ['an accelerator', 'CommandOrControl+Alt+Space', 'CommandOrControl+Alt+Space'],
  ])('"global-shortcut" %s', async (_name, stored, shown) => {
    const { hook } = await loaded(stored === undefined ? {} : { 'global-shortcut': stored });
    expect(hook.result.current.hotkey).toBe(shown);
  });

  it('merges a partial "feature-shortcuts" map into the six "none" entries and keeps unknown ids', async () => {
    const { hook } = await loaded({ 'feature-shortcuts': { toggle_grammar: 'Alt+KeyG', toggle_future: 'F9' } });
    expect(hook.result.current.featureShortcuts).toEqual({
      toggle_grammar: 'Alt+KeyG',
      toggle_fillers: 'none',
      toggle_emojis: 'none',
      toggle_bullets: 'none',
      toggle_auto_enter: 'none',
      toggle_clipboard: 'none',
      toggle_future: 'F9',
    });
  });

  it('reads the stored values of every page', async () => {
    const stored = {
      'personal-dictionary': [{ id: '1', incorrect: 'sotto fox', correct: 'Sottovox' }],
      'voice-snippets': [{ id: 's', trigger: 'sig', content: 'Regards' }],
      'visualizer-style': 'bars',
      'overlay-opacity': 7,
      'overlay-elements': { timer: false },
      'overlay-position': { mode: 'free', x: 10.5, y: 20 },
      'selected-provider': 'openai',
      'normal-models': { openai: 'gpt-4o-mini' },
      'target-language': 'German',
      'clipboard-trigger': 'Clip',
      'question-mode': { keywords: 'Computer', webSearch: false },
      'voice-toggles': { toggle_emojis: 'emoji please' },
    };
    const { ports, hook } = await loaded(stored, { openai: 'sk-test', groq: 'gsk-test' });
    const s = hook.result.current;
    expect(s.dictionary).toEqual(stored['personal-dictionary']);
    expect(s.snippets).toEqual(stored['voice-snippets']);
    expect(s.visualizerStyle).toBe('bars');
    expect(s.overlayOpacity).toBe(1);
    expect(s.overlayElements).toEqual({ frame: true, status: true, timer: false, hints: true, target: true, warning: true });
    expect(s.overlayPlacement).toEqual({ mode: 'free', x: 11, y: 20 });
    expect(s.selectedProvider).toBe('openai');
    expect(s.providerApiKeys).toEqual({ sottovox: '', groq: 'gsk-test', openai: 'sk-test', openrouter: '', anthropic: '', gemini: '' });
    expect(s.apiKeyInput).toBe('sk-test');
    expect(s.apiKeyStatus).toBe('saved');
    expect(s.selectedModel).toBe('gpt-4o-mini');
    expect(s.targetLanguage).toBe('German');
    expect(s.clipboardTrigger).toBe('Clip');
    expect(s.questionMode).toEqual({
      enabled: true,
      keywords: 'Computer',
      closeOnClickOutside: true,
      afterClose: 'hide',
      autoCopy: false,
      answerDisplay: 'overlay',
      webSearch: false,
    });
    expect(s.voiceToggles.toggle_emojis).toBe('emoji please');
    expect(s.appVersion).toBe('1.15.8');
    expect(ports.modelRequests.map((r) => [r.provider, r.key])).toEqual([['openai', 'sk-test']]);
  });

  it.each([
    ['absent', {}, true],
    ['false', { 'has-completed-onboarding': false }, true],
    ['true', { 'has-completed-onboarding': true }, false],
  ])('"has-completed-onboarding" %s: onboarding shown %s, and never before the model list was requested', async (_n, stored, shown) => {
    const ports = settingsPorts(stored);
    let shownAtRequest: boolean | undefined;
    const original = ports.listModels;
    ports.listModels = (provider, key) => {
      shownAtRequest = hook.result.current.showOnboarding;
      ports.order.push('listModels');
      return original(provider, key);
    };
    const hook = mount(ports);
    await waitFor(() => expect(ports.order).toContain('get:has-completed-onboarding'));
    await act(async () => {
      await Promise.resolve();
    });
    expect(shownAtRequest).toBe(false);
    expect(ports.order.indexOf('listModels')).toBeLessThan(ports.order.indexOf('get:has-completed-onboarding'));
    expect(hook.result.current.showOnboarding).toBe(shown);
  });

  it('leaves a provider the user chose while the keys were read as the user left it', async () => {
    const ports = settingsPorts({ 'has-completed-onboarding': true, 'selected-provider': 'groq' }, { groq: 'gsk-1', openai: 'sk-2' });
    let release = () => undefined as void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    let waiting = false;
    const read = ports.readApiKey;
    ports.readApiKey = async (provider) => {
      if (provider === 'anthropic') {
        waiting = true;
        await gate;
      }
      return read(provider);
    };
    const hook = mount(ports);
    await waitFor(() => expect(waiting).toBe(true));
    // The user's change: stored first, then its own key field and list.
    ports.store.data.set('selected-provider', 'openai');
    act(() => {
      hook.result.current.setSelectedProvider('openai');
      hook.result.current.setApiKeyInput('sk-2');
      hook.result.current.setSelectedModel('gpt-4o-mini');
    });
    release();
    await waitFor(() => expect(ports.order).toContain('get:has-completed-onboarding'));
    await act(async () => {
      await Promise.resolve();
    });
    expect([hook.result.current.selectedProvider, hook.result.current.apiKeyInput, hook.result.current.selectedModel]).toEqual([
      'openai',
      'sk-2',
      'gpt-4o-mini',
    ]);
    expect(ports.modelRequests).toEqual([]);
  });

  it('does not hold the other members while the model list is pending', async () => {
    const activation = { mode: 'hold', tapThresholdMs: 1000, holdLatchMs: 5000, modifierLatchMs: 800 };
    const { ports, hook } = await loaded({ 'activation-settings': activation, 'question-mode': { keywords: 'Jarvis' } });
    expect(ports.modelRequests).toHaveLength(1);
    expect(hook.result.current.isLoadingModels).toBe(true);
    expect(hook.result.current.activation).toEqual(activation);
    expect(hook.result.current.questionMode.keywords).toBe('Jarvis');
  });

  it('ends at a failing store read: later members keep their initial values and the failure reaches the caller', async () => {
    const ports = settingsPorts({ 'overlay-opacity': 0.5, 'activation-settings': { mode: 'hold' } });
    ports.store.failing.add('get:voice-snippets');
    const calls: string[] = [];
    const set = new Proxy({} as Setters<SettingsValues>, {
      get: (_t, name: string) => () => calls.push(name),
    });
    const loadLiveModels = vi.fn(() => Promise.resolve());
    await expect(loadSettings({ ports, set, loadLiveModels })).rejects.toThrow('store get failed');
    expect(calls).toEqual(['setHotkey']);
    expect(loadLiveModels).not.toHaveBeenCalled();
    expect(calls).not.toContain(setterName('showOnboarding'));
  });
});

describe('writers of part of a stored record, while the model list is pending', () => {
  it('an activation change keeps the stored thresholds, also those another window wrote after the load', async () => {
    const { ports, hook } = await loaded({
      'activation-settings': { mode: 'hybrid', tapThresholdMs: 1000, holdLatchMs: 5000, modifierLatchMs: 800 },
    });
    ports.store.data.set('activation-settings', { mode: 'hybrid', tapThresholdMs: 1500, holdLatchMs: 5000, modifierLatchMs: 800 });
    await act(() => hook.result.current.updateActivation({ mode: 'hold' }));
    const written = { mode: 'hold', tapThresholdMs: 1500, holdLatchMs: 5000, modifierLatchMs: 800 };
    expect(ports.store.saves.at(-1)?.['activation-settings']).toEqual(written);
    expect(hook.result.current.activation).toEqual(written);
  });

  it('a feature capture keeps the other stored shortcuts', async () => {
    const { ports, hook } = await loaded({ 'feature-shortcuts': { toggle_grammar: 'Alt+KeyG' } });
    ports.store.data.set('feature-shortcuts', { toggle_grammar: 'Alt+KeyG', toggle_emojis: 'Alt+KeyE' });
    await act(async () => {
      await hook.result.current.updateFeatureShortcut('toggle_bullets', 'Alt+KeyB');
    });
    const written = {
      toggle_grammar: 'Alt+KeyG',
      toggle_fillers: 'none',
      toggle_emojis: 'Alt+KeyE',
      toggle_bullets: 'Alt+KeyB',
      toggle_auto_enter: 'none',
      toggle_clipboard: 'none',
    };
    expect(ports.store.saves.at(-1)?.['feature-shortcuts']).toEqual(written);
    expect(hook.result.current.featureShortcuts).toEqual(written);
  });

  it('a voice toggle and a question setting change only their own field', async () => {
    const { ports, hook } = await loaded();
    ports.store.data.set('voice-toggles', { toggle_grammar: 'grammar' });
    ports.store.data.set('question-mode', { keywords: 'Jarvis' });
    await act(() => hook.result.current.updateVoiceToggle('toggle_emojis', 'emojis '));
    await act(() => hook.result.current.updateQuestionMode({ webSearch: false }));
    const saved = ports.store.saves.at(-1)!;
    expect(saved['voice-toggles']).toMatchObject({ toggle_grammar: 'grammar', toggle_emojis: 'emojis ', toggle_bullets: '' });
    expect(saved['question-mode']).toMatchObject({ keywords: 'Jarvis', webSearch: false, enabled: true });
  });
});

/** Holds the store's reads of one key; each answers, with what is stored then, when the test says so. */
function holdReads(ports: TestSettingsPorts, key: string) {
  const held: Array<() => void> = [];
  const get = ports.store.get;
  ports.store.get = <T,>(k: string) =>
    k === key ? new Promise<T | undefined>((resolve) => held.push(() => resolve(get<T>(k)))) : get<T>(k);
  return {
    answerNext: () =>
      act(async () => {
        held.shift()!();
        for (let i = 0; i < 10; i++) await Promise.resolve();
      }),
  };
}

type Hook = ReturnType<typeof mount>;

describe('a field typed while its record is read anew', () => {
  it.each<[string, string, (s: Settings, text: string) => Promise<void>, (s: Settings) => unknown, Record<string, unknown>, (s: Settings) => unknown, unknown]>([
    [
      'the question keywords',
      'question-mode',
      (s, text) => s.updateQuestionMode({ keywords: text }),
      (s) => s.questionMode.keywords,
      { keywords: '', webSearch: false },
      (s) => s.questionMode.webSearch,
      false,
    ],
    [
      'a voice-toggle phrase',
      'voice-toggles',
      (s, text) => s.updateVoiceToggle('toggle_emojis', text),
      (s) => s.voiceToggles.toggle_emojis,
      { toggle_grammar: 'grammar' },
      (s) => s.voiceToggles.toggle_grammar,
      'grammar',
    ],
  ])('%s: with a slow read every keystroke arrives and is stored; the other stored fields come in', async (_name, key, write, shown, meanwhile, other, otherValue) => {
    const { ports, hook } = await loaded({ 'question-mode': { keywords: '' } });
    const reads = holdReads(ports, key);
    // A keystroke sets the field to what it shows plus one character, as the text field does.
    const type = (hook: Hook, character: string) =>
      act(async () => {
        void write(hook.result.current, `${shown(hook.result.current) as string}${character}`);
      });
    const seen: unknown[] = [];
    await type(hook, 'a');
    seen.push(shown(hook.result.current));
    await type(hook, 'b');
    seen.push(shown(hook.result.current));
    // Another window stores the record before the first read answers.
    ports.store.data.set(key, meanwhile);
    await reads.answerNext();
    seen.push(shown(hook.result.current));
    expect(other(hook.result.current)).toBe(otherValue);
    await type(hook, 'c');
    seen.push(shown(hook.result.current));
    await reads.answerNext();
    seen.push(shown(hook.result.current));
    await reads.answerNext();
    seen.push(shown(hook.result.current));
    expect(seen).toEqual(['a', 'ab', 'ab', 'abc', 'abc', 'abc']);
    const stored = ports.store.data.get(key) as Record<string, unknown>;
    expect([stored.keywords ?? stored.toggle_emojis, stored.webSearch ?? stored.toggle_grammar]).toEqual(['abc', otherValue]);
    expect(other(hook.result.current)).toBe(otherValue);
  });

  it('two quick activation choices: the first read answering does not take back the second choice', async () => {
    const { ports, hook } = await loaded();
    const reads = holdReads(ports, 'activation-settings');
    await act(async () => void hook.result.current.updateActivation({ tapThresholdMs: 1500 }));
    await act(async () => void hook.result.current.updateActivation({ holdLatchMs: 5000 }));
    await reads.answerNext();
    expect(hook.result.current.activation).toEqual({ mode: 'hybrid', tapThresholdMs: 1500, holdLatchMs: 5000, modifierLatchMs: 500 });
    await reads.answerNext();
    expect(hook.result.current.activation).toEqual({ mode: 'hybrid', tapThresholdMs: 1500, holdLatchMs: 5000, modifierLatchMs: 500 });
    expect(ports.store.data.get('activation-settings')).toEqual({ mode: 'hybrid', tapThresholdMs: 1500, holdLatchMs: 5000, modifierLatchMs: 500 });
  });
});

describe('the look handlers and the overlay position', () => {
  type Row = [string, (s: ReturnType<typeof useSettings>) => Promise<void>, string[], string, unknown, Record<string, unknown>];
  const rows: Row[] = [
    ['handleStyleChange', (s) => s.handleStyleChange('bars'), ['set:visualizer-style', 'save', 'emit:visualizer-changed'], 'visualizer-changed', { value: 'bars' }, { visualizerStyle: 'bars' }],
    ['handleOverlayOpacityChange', (s) => s.handleOverlayOpacityChange(0.05), ['emit:overlay-opacity-changed', 'set:overlay-opacity', 'save'], 'overlay-opacity-changed', { value: 0.1 }, { overlayOpacity: 0.1 }],
    [
      'saveOverlayElements',
      (s) => s.saveOverlayElements({ frame: false, status: true, timer: true, hints: false, target: true, warning: true }),
      ['emit:overlay-elements-changed', 'set:overlay-elements', 'save'],
      'overlay-elements-changed',
      { value: { frame: false, status: true, timer: true, hints: false, target: true, warning: true } },
      { overlayElements: { frame: false, status: true, timer: true, hints: false, target: true, warning: true } },
    ],
  ];

  it.each(rows)('%s: state, then in this order %j', async (_name, run, order, event, payload, state) => {
    const { ports, hook } = await loaded();
    ports.order.length = 0;
    await act(() => run(hook.result.current));
    expect(ports.order).toEqual(order);
    expect(ports.emitted.find((e) => e.name === event)?.payload).toEqual(payload);
    expect(hook.result.current).toMatchObject(state);
  });

  it.each(rows)('%s: the page shows the new value even when the first step after it fails', async (_name, run, order, _e, _p, state) => {
    const { ports, hook } = await loaded();
    ports.order.length = 0;
    const first = order[0];
    const failing = first.startsWith('emit:') ? 'emit' : first;
    if (failing === 'emit') ports.emit = () => Promise.reject(new Error('emit failed'));
    else ports.store.failing.add(first);
    await act(async () => {
      await expect(run(hook.result.current)).rejects.toThrow();
    });
    expect(hook.result.current).toMatchObject(state);
    expect(ports.order.filter((op) => op === 'save')).toEqual([]);
  });

  it('"free" from "bottom" stores {mode: "free"} and starts a placement; "bottom" afterwards forgets the point', async () => {
    const { ports, hook } = await loaded();
    ports.order.length = 0;
    await act(() => hook.result.current.handleOverlayModeChange('free'));
    expect(ports.order).toEqual(['emit:overlay-position-changed', 'set:overlay-position', 'save', 'emit:overlay-placement']);
    expect(ports.store.data.get('overlay-position')).toEqual({ mode: 'free' });
    expect(ports.emitted.at(-1)).toEqual({ name: 'overlay-placement', payload: {} });

    ports.fire('overlay-position-changed', { value: { mode: 'free', x: 40, y: 60 } });
    await waitFor(() => expect(hook.result.current.overlayPlacement).toEqual({ mode: 'free', x: 40, y: 60 }));
    ports.order.length = 0;
    await act(() => hook.result.current.handleOverlayModeChange('free'));
    expect(ports.order).toEqual(['emit:overlay-position-changed', 'set:overlay-position', 'save']);
    expect(ports.store.data.get('overlay-position')).toEqual({ mode: 'free', x: 40, y: 60 });

    ports.order.length = 0;
    await act(() => hook.result.current.handleOverlayModeChange('bottom'));
    expect(ports.order).toEqual(['emit:overlay-position-changed', 'set:overlay-position', 'save']);
    expect(ports.store.data.get('overlay-position')).toEqual({ mode: 'bottom' });
    expect(hook.result.current.overlayPlacement).toEqual({ mode: 'bottom' });
  });

  it('writes a failed placement broadcast to the console and ends', async () => {
    const { ports, hook } = await loaded();
    const lines: unknown[][] = [];
    vi.spyOn(console, 'error').mockImplementation((...args) => void lines.push(args));
    ports.emit = () => Promise.reject(new Error('no overlay'));
    await act(() => hook.result.current.startOverlayPlacement());
    expect(lines.map((l) => [l[0], (l[1] as Error).message])).toEqual([['Overlay placement failed:', 'no overlay']]);
    vi.restoreAllMocks();
  });
});

describe('the listeners', () => {
  it('adopt "filters-changed" with a value and "overlay-position-changed" normalised, until the page goes away', async () => {
    const { ports, hook } = await loaded();
    const filters = { preset: 'custom', custom: { remove_fillers: false, fix_grammar: true } };
    act(() => ports.fire('filters-changed', { value: filters }));
    expect(hook.result.current.filters).toEqual(filters);
    act(() => ports.fire('filters-changed', {}));
    expect(hook.result.current.filters).toEqual(filters);
    act(() => ports.fire('overlay-position-changed', { value: { mode: 'free', x: 2.5, y: -2.5 } }));
    expect(hook.result.current.overlayPlacement).toEqual({ mode: 'free', x: 3, y: -2 });
    act(() => ports.fire('overlay-position-changed', { value: { mode: 'sideways' } }));
    expect(hook.result.current.overlayPlacement).toEqual({ mode: 'bottom' });

    hook.unmount();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    ports.fire('filters-changed', { value: { preset: 'casual' } });
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});

describe('the initial values', () => {
  it('start where the window starts before anything is loaded', () => {
    const v = initialSettingsValues();
    expect([v.activeTab, v.hotkey, v.selectedProvider, v.selectedModel, v.historyLimit, v.clipboardTrigger, v.feedbackCategory]).toEqual([
      'recording',
      'Loading...',
      'groq',
      'openai/gpt-oss-20b',
      1000,
      'Zwischenablage, Clipboard',
      'Improvement',
    ]);
    expect(v.activation).toEqual({ mode: 'hybrid', tapThresholdMs: 700, holdLatchMs: 0, modifierLatchMs: 500 });
    expect(v.filters).toEqual({
      preset: 'default',
      custom: { remove_fillers: true, fix_grammar: true, preserve_code: false, add_emojis: false, bullet_points: false, use_clipboard: false, auto_enter: false },
    });
  });
});

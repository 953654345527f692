import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { checkModelOffered, type ModelInfo } from '../ai/providers';
import type { UiLanguage } from '../shell/translations';
import { memoryStore, type MemoryStore } from '../shell/testing/memoryStore';
import type { HistoryEntry } from './history';
import {
  announceUpdate,
  checkCleanupModel,
  installOverlayListeners,
  runOverlayStartup,
  type OverlayStartupPorts,
  type PageKeyEvent,
} from './startup';

type Handler = (event: { payload: unknown }) => void;

interface Fixture {
  ports: OverlayStartupPorts;
  store: MemoryStore;
  /** Everything the ports saw, in order: commands, subscriptions, dictation and answer calls. */
  log: string[];
  consoleLines: Array<[string, ...unknown[]]>;
  handlers: Map<string, Handler[]>;
  commands: Map<string, (args: Record<string, unknown>) => unknown>;
  fire(name: string, payload?: unknown): void;
  focus: Array<(focused: boolean) => void>;
  keys: Array<(event: PageKeyEvent, selection: string) => void>;
  busy: { value: boolean };
  status: string[];
  language: { value: UiLanguage };
  update: { value: { version: string } | null | Error; store: boolean };
  models: { value: ModelInfo[] | Error };
}

function fixture(settings: Record<string, unknown> = {}): Fixture {
  const store = memoryStore(settings);
  const log: string[] = [];
  const consoleLines: Fixture['consoleLines'] = [];
  const handlers = new Map<string, Handler[]>();
  const focus: Fixture['focus'] = [];
  const keys: Fixture['keys'] = [];
  const busy = { value: false };
  const status: string[] = [];
  const language = { value: 'en' as UiLanguage };
  const update: Fixture['update'] = { value: null, store: false };
  const models: Fixture['models'] = { value: [] };
  const commands = new Map<string, (args: Record<string, unknown>) => unknown>();
  const note = (line: string) => () => void log.push(line);
  const ports: OverlayStartupPorts = {
    store,
    invoke: async (name, args = {}) => {
      log.push(`invoke ${name} ${JSON.stringify(args)}`);
      const body = commands.get(name);
      return body ? body(args) : null;
    },
    listen: async (name, handler) => {
      log.push(`listen ${name}`);
      handlers.set(name, [...(handlers.get(name) ?? []), handler as Handler]);
      return () => {
        log.push(`unlisten ${name}`);
        handlers.set(name, (handlers.get(name) ?? []).filter((h) => h !== handler));
      };
    },
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    console: {
      error: (...a) => void consoleLines.push(['error', ...a]),
      warn: (...a) => void consoleLines.push(['warn', ...a]),
      info: (...a) => void consoleLines.push(['info', ...a]),
    },
    language: () => language.value,
    window: {
      show: async () => void log.push('show'),
      hide: async () => void log.push('hide'),
      onFocusChanged: async (handler) => {
        log.push('listen focus');
        focus.push(handler);
        return () => void log.push('unlisten focus');
      },
    },
    onKeyDown: (handler) => {
      log.push('listen keydown');
      keys.push(handler);
      return () => void log.push('unlisten keydown');
    },
    migrateApiKeys: async () => void log.push('migrateApiKeys'),
    readApiKey: async (_s, provider) => (provider === 'groq' ? 'gsk-key' : ''),
    getProviderModel: async () => 'old-model',
    setProviderModel: async (_s, provider, model) => void log.push(`setProviderModel ${provider} ${model}`),
    listModels: async () => {
      if (models.value instanceof Error) throw models.value;
      return models.value;
    },
    checkModelOffered,
    isStorePackage: async () => update.store,
    checkForUpdate: async () => {
      log.push('checkForUpdate');
      if (update.value instanceof Error) throw update.value;
      return update.value;
    },
    dictation: {
      applyRetention: async (list) => {
        log.push('applyRetention');
        return list.map((e) => (e.audioFilename === 'audio-1.webm' ? { ...e, audioFilename: undefined } : e));
      },
      loadActivation: async () => void log.push('loadActivation'),
      handlePress: async () => void log.push('handlePress'),
      handleRelease: note('handleRelease'),
      handleFeatureHotkey: async (payload) => void log.push(`feature ${String(payload)}`),
      isBusy: () => busy.value,
      setStatus: (text) => void status.push(text),
    },
    answers: {
      showLastAnswer: async () => void log.push('showLastAnswer'),
      handleFocusChange: async (focused) => void log.push(`focus ${focused}`),
      handleKeyDown: (event, selection) => void log.push(`key ${event.key} [${selection}]`),
    },
    visualizer: { setStyle: (style) => void log.push(`style ${String(style)}`) },
    placement: {
      applyPositionEvent: (payload) => void log.push(`position ${JSON.stringify(payload)}`),
      loadStoredPosition: async () => void log.push('load position'),
      beginPlacement: async () => void log.push('beginPlacement'),
    },
    looks: {
      applyOpacityEvent: (payload) => void log.push(`opacity ${JSON.stringify(payload)}`),
      applyElementsEvent: (payload) => void log.push(`elements ${JSON.stringify(payload)}`),
      loadStored: async () => void log.push('load looks'),
    },
  };
  return {
    ports,
    store,
    log,
    consoleLines,
    handlers,
    commands,
    fire: (name, payload = null) => (handlers.get(name) ?? []).forEach((h) => h({ payload })),
    focus,
    keys,
    busy,
    status,
    language,
    update,
    models,
  };
}

const commandsOf = (f: Fixture) => f.log.filter((l) => l.startsWith('invoke '));

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('runOverlayStartup', () => {
  it('runs its steps in order: keys, retention, activation, shortcuts, style, onboarding', async () => {
    const f = fixture({
      'dictation-history': [{ timestamp: 1, text: 'a', audioFilename: 'audio-1.webm' }],
      'global-shortcut': 'Ctrl+Shift+Space',
      'feature-shortcuts': { toggle_emojis: 'Ctrl+E', toggle_grammar: 'Ctrl+G' },
      'visualizer-style': 'led',
    });
    await runOverlayStartup(f.ports);
    expect(f.log).toEqual([
      'migrateApiKeys',
      'applyRetention',
      'loadActivation',
      'invoke update_hotkey {"newShortcut":"Ctrl+Shift+Space"}',
      'invoke update_feature_shortcut {"id":"toggle_emojis","newShortcut":"Ctrl+E"}',
      'invoke update_feature_shortcut {"id":"toggle_grammar","newShortcut":"Ctrl+G"}',
      'style led',
      'invoke open_settings_window {}',
    ]);
    // The retention rule released an entry's audio: the new list is stored and saved.
    expect(f.store.data.get('dictation-history')).toEqual([{ timestamp: 1, text: 'a', audioFilename: undefined }]);
    expect(f.store.saves).toHaveLength(1);
  });

  it('stores nothing when the retention rule changed no entry', async () => {
    const f = fixture({ 'dictation-history': [{ timestamp: 1, text: 'a', audioFilename: 'audio-2.webm' }] });
    await runOverlayStartup(f.ports);
    expect(f.store.log.filter((l) => l.startsWith('set:'))).toEqual([]);
  });

  it('without a stored push-to-talk key the back end keeps its own; onboarding done opens nothing', async () => {
    const f = fixture({ 'has-completed-onboarding': true });
    await runOverlayStartup(f.ports);
    expect(commandsOf(f)).toEqual([]);
  });

  it('skips "none", empty texts and ids that are not toggles', async () => {
    const f = fixture({
      'feature-shortcuts': { toggle_grammar: 'none', toggle_live: 'Ctrl+L', cancel: 'Escape', toggle_bullets: '', toggle_fillers: 7 },
      'has-completed-onboarding': true,
    });
    await runOverlayStartup(f.ports);
    expect(commandsOf(f)).toEqual([]);
  });

  it('a refused shortcut is written to the console; the next ones and onboarding still follow', async () => {
    const f = fixture({ 'feature-shortcuts': { toggle_emojis: 'Bad+Key', toggle_bullets: 'Ctrl+B' } });
    f.commands.set('update_feature_shortcut', (args) => {
      if (args.id === 'toggle_emojis') throw 'Invalid shortcut: Bad+Key';
      return null;
    });
    f.commands.set('open_settings_window', () => {
      throw 'no window';
    });
    await runOverlayStartup(f.ports);
    expect(commandsOf(f).map((l) => l.split(' ')[1])).toEqual([
      'update_feature_shortcut',
      'update_feature_shortcut',
      'open_settings_window',
    ]);
    expect(f.consoleLines).toEqual([
      ['error', 'Failed to register the shortcut of toggle_emojis:', 'Invalid shortcut: Bad+Key'],
      ['error', 'Failed to open settings window:', 'no window'],
    ]);
  });

  it('a failing key migration is ignored; an unreadable setting is reported and start-up goes on', async () => {
    const f = fixture({ 'global-shortcut': 'F9' });
    f.ports.migrateApiKeys = async () => {
      throw new Error('keyring locked');
    };
    f.store.failing.add('get:dictation-history');
    f.store.failing.add('get:feature-shortcuts');
    await runOverlayStartup(f.ports);
    expect(commandsOf(f)).toEqual(['invoke update_hotkey {"newShortcut":"F9"}', 'invoke open_settings_window {}']);
    expect(f.consoleLines.map((l) => l[1])).toEqual([
      'Overlay start-up: audio retention failed:',
      'Overlay start-up: reading the feature shortcuts failed:',
    ]);
  });

  it('announces an update 20 s after start-up, not before', async () => {
    const f = fixture({ 'has-completed-onboarding': true });
    f.update.value = { version: '1.4.0' };
    await runOverlayStartup(f.ports);
    await vi.advanceTimersByTimeAsync(19_999);
    expect(f.log).not.toContain('checkForUpdate');
    await vi.advanceTimersByTimeAsync(1);
    expect(f.log).toContain('checkForUpdate');
    expect(f.status).toEqual(['Update 1.4.0 available · Settings']);
  });
});

describe('checkCleanupModel', () => {
  it.each([
    ['a model that is no longer offered is replaced', [{ id: 'new-model', pricingLabel: '' }], 'setProviderModel groq new-model'],
    ['a model still offered stays', [{ id: 'old-model', pricingLabel: '' }], null],
    ['an empty list tells nothing', [], null],
  ])('%s', async (_name, models, expected) => {
    const f = fixture();
    f.models.value = models;
    await checkCleanupModel(f.ports, f.store);
    expect(f.log.filter((l) => l.startsWith('setProviderModel'))).toEqual(expected ? [expected] : []);
    if (expected) {
      expect(f.consoleLines).toEqual([['info', 'Refinement model "old-model" is no longer offered; switched to "new-model".']]);
    }
  });

  it('without a key for the selected provider asks nothing', async () => {
    const f = fixture({ 'selected-provider': 'openai' });
    const list = vi.spyOn(f.ports, 'listModels');
    await checkCleanupModel(f.ports, f.store);
    expect(list).not.toHaveBeenCalled();
  });

  it('a failing model list is a warning', async () => {
    const f = fixture();
    f.models.value = new Error('HTTP 500');
    await checkCleanupModel(f.ports, f.store);
    expect(f.consoleLines).toEqual([['warn', 'Model check skipped:', new Error('HTTP 500')]]);
  });
});

describe('announceUpdate', () => {
  it('shows a new version once for 6 s in the interface language, then hides', async () => {
    const f = fixture();
    f.update.value = { version: '2.0.1' };
    f.language.value = 'de';
    await announceUpdate(f.ports, f.store);
    expect(f.store.data.get('update-announced')).toBe('2.0.1');
    expect(f.status).toEqual(['Update 2.0.1 verfügbar · Einstellungen']);
    expect(f.log.at(-1)).toBe('show');
    await vi.advanceTimersByTimeAsync(6000);
    expect(f.log.at(-1)).toBe('hide');
    expect(f.status.at(-1)).toBe('Ready...');

    await announceUpdate(f.ports, f.store);
    expect(f.status).toHaveLength(2);
  });

  it('a dictation that starts during the notice keeps the window', async () => {
    const f = fixture();
    f.update.value = { version: '2.0.1' };
    await announceUpdate(f.ports, f.store);
    f.busy.value = true;
    await vi.advanceTimersByTimeAsync(6000);
    expect(f.log).not.toContain('hide');
  });

  const noChannel = 'This build has no update channel: it was built without an update address and key.';
  it.each([
    ['a store installation does not check at all', { store: true, value: { version: '9.9.9' } }, false, []],
    ['no update', { store: false, value: null }, true, []],
    ['the check fails', { store: false, value: new Error('offline') }, true, [['warn', 'Update check skipped:', new Error('offline')]]],
    ['a build without an update channel', { store: false, value: new Error(noChannel) }, true, [['warn', 'Update check skipped:', new Error(noChannel)]]],
  ])('%s', async (_name, update, checked, consoleLines) => {
    const f = fixture();
    Object.assign(f.update, update);
    await announceUpdate(f.ports, f.store);
    expect(f.log.includes('checkForUpdate')).toBe(checked);
    expect(f.status).toEqual([]);
    expect(f.log).not.toContain('show');
    expect(f.consoleLines).toEqual(consoleLines);
  });

  it('nothing shows while a dictation is busy', async () => {
    const f = fixture();
    f.update.value = { version: '3.0.0' };
    f.busy.value = true;
    await announceUpdate(f.ports, f.store);
    expect(f.store.data.has('update-announced')).toBe(false);
    expect(f.status).toEqual([]);
  });
});

describe('installOverlayListeners', () => {
  const settingsBroadcasts = [
    'listen keydown',
    'listen visualizer-changed',
    'listen overlay-opacity-changed',
    'listen overlay-elements-changed',
    'listen overlay-position-changed',
    'listen overlay-placement',
  ];

  it('in "main": the back end first, in order, then focus, keys, broadcasts, then the stored position and looks', async () => {
    const f = fixture();
    await installOverlayListeners(f.ports, true).ready;
    expect(f.log).toEqual([
      'listen hotkey-pressed',
      'listen hotkey-released',
      'listen feature-hotkey-pressed',
      'listen show-last-answer',
      'listen focus',
      ...settingsBroadcasts,
      'load position',
      'load looks',
    ]);
  });

  it('in another window: only the settings broadcasts and the keys, no stored reads', async () => {
    const f = fixture();
    await installOverlayListeners(f.ports, false).ready;
    expect(f.log).toEqual(settingsBroadcasts);
  });

  it('routes each event to its handler', async () => {
    const f = fixture();
    await installOverlayListeners(f.ports, true).ready;
    f.log.length = 0;
    f.fire('hotkey-pressed');
    f.fire('hotkey-released');
    f.fire('feature-hotkey-pressed', 'cancel');
    f.fire('feature-hotkey-pressed', 'toggle_emojis');
    f.fire('show-last-answer');
    f.focus[0](false);
    f.keys[0]({ key: 'Escape' } as PageKeyEvent, '');
    f.fire('visualizer-changed', { value: 'aurora' });
    f.fire('overlay-opacity-changed', { value: 0.4 });
    f.fire('overlay-elements-changed', { value: { timer: false } });
    f.fire('overlay-position-changed', { value: { mode: 'left' } });
    f.fire('overlay-placement', {});
    expect(f.log).toEqual([
      'handlePress',
      'handleRelease',
      'feature cancel',
      'feature toggle_emojis',
      'showLastAnswer',
      'focus false',
      'key Escape []',
      'style aurora',
      'opacity {"value":0.4}',
      'elements {"value":{"timer":false}}',
      'position {"value":{"mode":"left"}}',
      'beginPlacement',
    ]);
  });

  it('removes every listener when the page goes away, also one whose installation was under way', async () => {
    const f = fixture();
    let release!: () => void;
    const plain = f.ports.listen;
    f.ports.listen = async (name, handler) => {
      if (name === 'overlay-opacity-changed') await new Promise<void>((r) => (release = r));
      return plain(name, handler);
    };
    const installed = installOverlayListeners(f.ports, true);
    await vi.advanceTimersByTimeAsync(0);
    installed.remove();
    release();
    await installed.ready;
    const listened = f.log.filter((l) => l.startsWith('listen')).map((l) => l.slice(7));
    const unlistened = f.log.filter((l) => l.startsWith('unlisten')).map((l) => l.slice(9));
    expect(listened).toContain('overlay-opacity-changed');
    expect(unlistened.sort()).toEqual(listened.sort());
    expect(f.log).not.toContain('listen overlay-placement');
    expect(f.log).not.toContain('load position');
    f.fire('hotkey-pressed');
    expect(f.log).not.toContain('handlePress');
  });
});

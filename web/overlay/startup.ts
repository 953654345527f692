// What the overlay page does once it is loaded: the start-up steps (keys, retention, activation,
// model check, update notice, shortcuts, onboarding) and the listeners that connect the back end's
// events and the settings window's broadcasts to the dictation, the answers and the looks.
import type { ModelInfo } from '../ai/providers';
import type { JsonArgs, Unlisten } from '../shell/bridge';
import type { ListenPageEvent, PageEventName, PageEventPayloads } from '../shell/settingsRegistry';
import { readSetting, writeSetting, type StoreHandle } from '../shell/store';
import { chooseText, type UiLanguage } from '../shell/translations';
import { readyStatus } from './dictationState';
import { featureToggleIds, type FeatureToggleId } from './dictationToggles';
import type { HistoryEntry } from './history';

export const updateAnnounceDelayMs = 20_000;
export const updateNoticeMs = 6000;

/** The key-down event as the answer panel's keyboard rule reads it. */
export type PageKeyEvent = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey' | 'preventDefault'>;

export interface StartupConsole {
  error(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  info(...args: unknown[]): void;
}

/** What start-up and the listeners reach; the page hands in the real ones, tests fakes. */
export interface OverlayStartupPorts {
  store: StoreHandle;
  invoke(name: string, args?: JsonArgs): Promise<unknown>;
  listen: ListenPageEvent;
  setTimeout(fn: () => void, ms: number): unknown;
  console: StartupConsole;
  language(): UiLanguage;
  window: {
    show(): Promise<void>;
    hide(): Promise<void>;
    onFocusChanged(handler: (focused: boolean) => void): Promise<Unlisten>;
  };
  /** Subscribes to the page's key-down events with the page's current text selection. */
  onKeyDown(handler: (event: PageKeyEvent, selectedText: string) => void): () => void;

  migrateApiKeys(store: StoreHandle): Promise<unknown>;
  readApiKey(store: StoreHandle, provider: string): Promise<string>;
  getProviderModel(store: StoreHandle, provider: string): Promise<string>;
  setProviderModel(store: StoreHandle, provider: string, model: string): Promise<void>;
  listModels(provider: string, key: string): Promise<ModelInfo[]>;
  checkModelOffered(provider: string, current: string, models: readonly ModelInfo[]): { status: string; model: string; previous?: string };
  isStorePackage(): Promise<boolean>;
  /** The updater's check: the offered update's version, or null when there is none. */
  checkForUpdate(): Promise<{ version: string } | null>;

  dictation: {
    applyRetention(list: readonly HistoryEntry[]): Promise<HistoryEntry[]>;
    loadActivation(): Promise<void>;
    handlePress(): Promise<void>;
    handleRelease(): void;
    /** "cancel" discards a hands-free recording; a toggle id flips its switch (failures go to the console). */
    handleFeatureHotkey(payload: unknown): Promise<void>;
    isBusy(): boolean;
    setStatus(text: string): void;
  };
  answers: {
    showLastAnswer(): Promise<void>;
    handleFocusChange(focused: boolean): Promise<void>;
    handleKeyDown(event: PageKeyEvent, selectedText: string): void;
  };
  visualizer: { setStyle(style: unknown): void };
  placement: {
    applyPositionEvent(payload: unknown): void;
    loadStoredPosition(): Promise<void>;
    beginPlacement(): Promise<void>;
  };
  looks: {
    applyOpacityEvent(payload: unknown): void;
    applyElementsEvent(payload: unknown): void;
    loadStored(store: StoreHandle): Promise<void>;
  };
}

function hasValue(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

function payloadValue(payload: unknown): unknown {
  return payload !== null && typeof payload === 'object' ? (payload as { value?: unknown }).value : undefined;
}

/** Switches the selected provider's clean-up model when the provider no longer offers it. */
export async function checkCleanupModel(ports: OverlayStartupPorts, store: StoreHandle): Promise<void> {
  try {
    const selected = await readSetting(store, 'selected-provider');
    const provider = typeof selected === 'string' && selected !== '' ? selected : 'groq';
    const key = await ports.readApiKey(store, provider);
    if (key === '') return;
    const current = await ports.getProviderModel(store, provider);
    const check = ports.checkModelOffered(provider, current, await ports.listModels(provider, key));
    if (check.status !== 'replaced') return;
    await ports.setProviderModel(store, provider, check.model);
    ports.console.info(`Refinement model "${current}" is no longer offered; switched to "${check.model}".`);
  } catch (error) {
    ports.console.warn('Model check skipped:', error);
  }
}

export function updateNoticeText(version: string, language: UiLanguage): string {
  return chooseText(language, `Update ${version} available · Settings`, `Update ${version} verfügbar · Einstellungen`);
}

/** Shows each new version's update notice once, unless the program is a store installation. */
export async function announceUpdate(ports: OverlayStartupPorts, store: StoreHandle): Promise<void> {
  try {
    if (await ports.isStorePackage()) return;
    const update = await ports.checkForUpdate();
    if (!update || ports.dictation.isBusy()) return;
    if ((await readSetting(store, 'update-announced')) === update.version) return;
    await writeSetting(store, 'update-announced', update.version);
    ports.dictation.setStatus(updateNoticeText(update.version, ports.language()));
    await ports.window.show();
    ports.setTimeout(() => {
      if (ports.dictation.isBusy()) return;
      void ports.window.hide().catch(() => undefined);
      ports.dictation.setStatus(readyStatus);
    }, updateNoticeMs);
  } catch (error) {
    ports.console.warn('Update check skipped:', error);
  }
}

/**
 * One start-up step. A failure is written to the console and start-up goes on, so that an
 * unreadable setting does not leave the push-to-talk key and the shortcuts unsynchronised.
 */
async function step(ports: OverlayStartupPorts, what: string, work: () => Promise<unknown>): Promise<void> {
  try {
    await work();
  } catch (error) {
    ports.console.error(`Overlay start-up: ${what} failed:`, error);
  }
}

/** The start-up sequence of window "main"; each step waits for the one before unless said otherwise. */
export async function runOverlayStartup(ports: OverlayStartupPorts): Promise<void> {
  const store = ports.store;
  await ports.migrateApiKeys(store).catch(() => undefined);

  await step(ports, 'audio retention', async () => {
    const list = await readSetting(store, 'dictation-history');
    if (!Array.isArray(list)) return;
    const kept = await ports.dictation.applyRetention(list as HistoryEntry[]);
    const changed = kept.length !== list.length || kept.some((entry, i) => entry !== list[i]);
    if (!changed) return;
    await writeSetting(store, 'dictation-history', kept);
  });

  await step(ports, 'loading the activation settings', () => ports.dictation.loadActivation());

  void checkCleanupModel(ports, store);

  ports.setTimeout(() => void announceUpdate(ports, store), updateAnnounceDelayMs);

  await step(ports, 'reading the push-to-talk key', async () => {
    const hotkey = await readSetting(store, 'global-shortcut');
    if (!hasValue(hotkey)) return;
    try {
      await ports.invoke('update_hotkey', { newShortcut: hotkey });
    } catch (error) {
      ports.console.error('Failed to sync the stored hotkey with the back end at start-up:', error);
    }
  });

  await step(ports, 'reading the feature shortcuts', async () => {
    const stored = await readSetting(store, 'feature-shortcuts');
    if (stored === null || typeof stored !== 'object') return;
    for (const [id, shortcut] of Object.entries(stored as Record<string, unknown>)) {
      if (!featureToggleIds.includes(id as FeatureToggleId)) continue;
      if (typeof shortcut !== 'string' || shortcut === '' || shortcut === 'none') continue;
      try {
        await ports.invoke('update_feature_shortcut', { id, newShortcut: shortcut });
      } catch (error) {
        ports.console.error(`Failed to register the shortcut of ${id}:`, error);
      }
    }
  });

  await step(ports, 'reading the visualizer style', async () => {
    const style = await readSetting(store, 'visualizer-style');
    if (hasValue(style)) ports.visualizer.setStyle(style);
  });

  await step(ports, 'reading the onboarding state', async () => {
    if ((await readSetting(store, 'has-completed-onboarding')) === true) return;
    try {
      await ports.invoke('open_settings_window');
    } catch (error) {
      ports.console.error('Failed to open settings window:', error);
    }
  });
}

export interface InstalledListeners {
  /** Settles when every listener is installed and the stored looks are read. */
  ready: Promise<void>;
  /** Removes every listener, also ones whose installation is still under way. */
  remove(): void;
}

/**
 * Installs the page's listeners one after another in a fixed order; the back end's and the window's
 * only in window "main", which then reads its stored position and looks.
 */
export function installOverlayListeners(ports: OverlayStartupPorts, isMain: boolean): InstalledListeners {
  const removers: Array<() => void> = [];
  let removed = false;
  const add = (remove: () => void) => {
    if (removed) remove();
    else removers.push(remove);
  };
  const listen = async <N extends PageEventName>(name: N, handler: (payload: PageEventPayloads[N]) => void) => {
    if (removed) return;
    add(await ports.listen(name, (event) => handler(event.payload)));
  };

  const install = async () => {
    if (isMain) {
      await listen('hotkey-pressed', () => void ports.dictation.handlePress());
      await listen('hotkey-released', () => ports.dictation.handleRelease());
      await listen('feature-hotkey-pressed', (payload) => void ports.dictation.handleFeatureHotkey(payload));
      await listen('show-last-answer', () => void ports.answers.showLastAnswer());
      if (!removed) add(await ports.window.onFocusChanged((focused) => void ports.answers.handleFocusChange(focused)));
    }
    if (!removed) add(ports.onKeyDown((event, selectedText) => ports.answers.handleKeyDown(event, selectedText)));
    await listen('visualizer-changed', (payload) => ports.visualizer.setStyle(payloadValue(payload)));
    await listen('overlay-opacity-changed', (payload) => ports.looks.applyOpacityEvent(payload));
    await listen('overlay-elements-changed', (payload) => ports.looks.applyElementsEvent(payload));
    await listen('overlay-position-changed', (payload) => ports.placement.applyPositionEvent(payload));
    await listen('overlay-placement', () => void ports.placement.beginPlacement());
    if (isMain && !removed) {
      await ports.placement.loadStoredPosition();
      await ports.looks.loadStored(ports.store);
    }
  };

  return {
    ready: install(),
    remove() {
      removed = true;
      for (const remove of removers.splice(0)) remove();
    },
  };
}

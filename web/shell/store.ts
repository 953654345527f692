// Handles on the shell's key-value store. The store service keeps one state per file for the whole
// process, shared by every handle in every window; a handle is only a name for that state.
import { getBridge, type BridgePort } from './bridge';
import type { StoredKey } from './settingsRegistry';

export interface StoreHandle {
  readonly path: string;
  /** The stored value, or undefined when the key is absent. */
  get<T = unknown>(key: string): Promise<T | undefined>;
  /** Visible at once to every handle of every window; only save puts it on disk. */
  set(key: string, value: unknown): Promise<void>;
  /** Resolves true when the key existed. */
  delete(key: string): Promise<boolean>;
  save(): Promise<void>;
  /** Replaces the shared state with what the file holds now. */
  reload(): Promise<void>;
}

interface GetAnswer {
  exists?: unknown;
  value?: unknown;
}

/**
 * Opens a handle on a store file by its name. Nothing happens until the first operation, which loads
 * the file into the service (the service loads each file once per process; later loads change nothing).
 */
export function openStore(path: string, bridge: () => BridgePort = getBridge): StoreHandle {
  let loaded: Promise<unknown> | undefined;
  const call = async (command: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    if (!loaded) {
      loaded = bridge().invoke('plugin:store|load', { path });
      // A failed load is tried again on the next operation rather than poisoning the handle.
      loaded.catch(() => {
        loaded = undefined;
      });
    }
    await loaded;
    return bridge().invoke(`plugin:store|${command}`, { path, ...args });
  };
  return {
    path,
    async get<T>(key: string) {
      const answer = (await call('get', { key })) as GetAnswer | null;
      if (!answer || answer.exists !== true) return undefined;
      return answer.value as T;
    },
    set: async (key, value) => {
      await call('set', { key, value });
    },
    delete: async (key) => (await call('delete', { key })) === true,
    save: async () => {
      await call('save');
    },
    reload: async () => {
      await call('reload');
    },
  };
}

/** The one settings file; every user setting lives here as {value: X}. */
export const SETTINGS_FILE = 'settings.json';

/** A page-side handle on "settings.json". */
export const settingsStore: StoreHandle = openStore(SETTINGS_FILE);

/** How every setting is stored: the value wrapped, nothing else beside it. */
export interface SettingValue<T = unknown> {
  value: T;
}

/**
 * Reads a setting: the stored `value`, or undefined when the key is absent or holds no value.
 * Readers apply their own default and normaliser to what comes back.
 */
export async function readSetting<T = unknown>(store: StoreHandle, key: StoredKey): Promise<T | undefined> {
  const stored = await store.get<SettingValue<T> | null>(key);
  if (stored === null || typeof stored !== 'object' || !('value' in stored)) return undefined;
  return stored.value;
}

/**
 * Sets a setting whole without saving; for a caller that sets several keys and then saves once.
 * Every other writer uses writeSetting.
 */
export async function setSetting(store: StoreHandle, key: StoredKey, value: unknown): Promise<SettingValue> {
  const wrapped: SettingValue = { value };
  await store.set(key, wrapped);
  return wrapped;
}

/** Writes a setting whole and saves, both awaited, in that order. */
export async function writeSetting(store: StoreHandle, key: StoredKey, value: unknown): Promise<SettingValue> {
  const wrapped = await setSetting(store, key, value);
  await store.save();
  return wrapped;
}

/** Removes a setting without saving; resolves true when the key existed. */
export function deleteSetting(store: StoreHandle, key: StoredKey): Promise<boolean> {
  return store.delete(key);
}

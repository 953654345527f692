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
  unchanged?: unknown;
  revision?: unknown;
}

/**
 * A list (or a setting holding one) of at least this many elements is kept by the page once read:
 * later reads ask the store only whether it is still current, and later writes send only what
 * changed, so a long history does not cross the bridge whole at every dictation.
 */
export const keptListLength = 64;

/** The page's own copy of a large list value, as the store holds it at `revision`. Never handed out. */
interface Kept {
  revision: number;
  value: unknown;
}

/** The list a value holds: the value itself, or the list of a setting {value: [...]}. */
function listIn(value: unknown): unknown[] | undefined {
  if (Array.isArray(value)) return value;
  if (isPlainObject(value)) {
    const keys = Object.keys(value);
    if (keys.length === 1 && keys[0] === 'value' && Array.isArray(value.value)) return value.value;
  }
  return undefined;
}

function isPlainObject(v: unknown): v is Record<string, unknown> {
  if (v === null || typeof v !== 'object' || Array.isArray(v)) return false;
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null;
}

/**
 * Whether a and b are written as the same JSON text (key order included). Answers false for
 * anything it is not sure about; that only costs sending the element again.
 */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return typeof a !== 'number' || Number.isFinite(a);
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] === undefined || !sameJson(a[i], b[i])) return false;
    return true;
  }
  if (!isPlainObject(a) || !isPlainObject(b)) return false;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  for (let i = 0; i < ka.length; i++) {
    if (ka[i] !== kb[i] || a[ka[i]] === undefined || !sameJson(a[ka[i]], b[kb[i]])) return false;
  }
  return true;
}

/** A copy of a JSON value, so that no caller can change the page's kept copy. */
export function copyJson<T>(v: T): T {
  if (v === null || typeof v !== 'object') return v;
  if (Array.isArray(v)) return v.map(copyJson) as T;
  if (!isPlainObject(v)) return JSON.parse(JSON.stringify(v)) as T;
  const out: Record<string, unknown> = {};
  for (const k of Object.keys(v)) out[k] = copyJson(v[k]);
  return out as T;
}

/** Freezes a JSON value all the way down; kept list elements are handed out frozen, not copied. */
function freezeJson<T>(v: T): T {
  if (v !== null && typeof v === 'object' && !Object.isFrozen(v)) {
    for (const k of Object.keys(v)) freezeJson((v as Record<string, unknown>)[k]);
    Object.freeze(v);
  }
  return v;
}

/**
 * The kept form of a list value: a private list (or {value: list}) whose elements are frozen.
 * Readers get a new list of the same elements, so they may change the list but not an element;
 * an element handed out and written back unchanged is known by its identity.
 */
function keptForm(value: unknown, list: unknown[]): unknown {
  const elements = list.map(freezeJson);
  return Array.isArray(value) ? elements : { value: elements };
}

function handedOut(kept: unknown): unknown {
  return Array.isArray(kept) ? kept.slice() : { value: (listIn(kept) as unknown[]).slice() };
}

export type SplicePart = { items: unknown[] } | { from: number; to: number };

/**
 * How `next` is made from `kept`: runs of kept elements (in order) and new items between them.
 * Undefined when no element is kept, or when a part of `next` would not be written as given.
 */
export function spliceParts(kept: readonly unknown[], next: readonly unknown[]): SplicePart[] | undefined {
  const parts: SplicePart[] = [];
  let items: unknown[] | null = null;
  let run: { from: number; to: number } | null = null;
  let j = 0;
  let reused = 0;
  const take = (at: number) => {
    if (run && run.to === at) run.to = at + 1;
    else {
      run = { from: at, to: at + 1 };
      parts.push(run);
      items = null;
    }
    j = at + 1;
    reused++;
  };
  for (let i = 0; i < next.length; i++) {
    const x = next[i];
    if (x === undefined || typeof x === 'function' || typeof x === 'symbol') return undefined;
    let at = -1;
    // The same place, or a few further on (elements taken out of the list).
    for (let d = 0; d <= 4 && j + d < kept.length; d++) {
      if (x === kept[j + d] || sameJson(x, kept[j + d])) {
        at = j + d;
        break;
      }
    }
    if (at >= 0) {
      take(at);
      continue;
    }
    if (!items) {
      items = [];
      parts.push({ items });
      run = null;
    }
    items.push(x);
    // An element changed in place: the next one lines up with the kept one after it.
    const following = next[i + 1];
    if (j < kept.length && i + 1 < next.length && (following === kept[j + 1] || sameJson(following, kept[j + 1]))) j++;
  }
  return reused > 0 ? parts : undefined;
}

/**
 * Opens a handle on a store file by its name. Nothing happens until the first operation, which loads
 * the file into the service (the service loads each file once per process; later loads change nothing).
 */
export function openStore(path: string, bridge: () => BridgePort = getBridge): StoreHandle {
  let loaded: Promise<unknown> | undefined;
  const keptOf = () => keptLists(bridge, path);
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
      const kept = keptOf();
      const mine = kept.get(key);
      // Every read, the first included, asks for the revision: a large list is kept from the
      // read that first brings it, so the next read (a dictation's) only checks it.
      const answer = (await call('get', { key, revisions: true, known: mine?.revision ?? null })) as GetAnswer | null;
      if (!answer || answer.exists !== true) {
        kept.delete(key);
        return undefined;
      }
      if (answer.unchanged === true && mine && answer.revision === mine.revision) return handedOut(mine.value) as T;
      const list = listIn(answer.value);
      if (list && list.length >= keptListLength && typeof answer.revision === 'number') {
        const form = keptForm(answer.value, list);
        kept.set(key, { revision: answer.revision, value: form });
        return handedOut(form) as T;
      }
      kept.delete(key);
      return answer.value as T;
    },
    set: async (key, value) => {
      const kept = keptOf();
      const mine = kept.get(key);
      if (!mine) {
        await call('set', { key, value });
        return;
      }
      kept.delete(key);
      const before = listIn(mine.value);
      const after = listIn(value);
      const sameShape = Array.isArray(value) === Array.isArray(mine.value);
      const parts = before && after && sameShape ? spliceParts(before, after) : undefined;
      let answer: unknown;
      let copy: (() => unknown) | undefined;
      if (before && after && parts) {
        answer = await call('set', { key, base: mine.revision, parts, revisions: true }).catch(() => undefined);
        // The new copy reuses the kept elements that the runs name (they are the same JSON).
        copy = () => {
          const list = parts.flatMap((p) => ('items' in p ? copyJson(p.items) : before.slice(p.from, p.to)));
          return keptForm(value, list);
        };
      }
      if (answer === undefined) {
        answer = await call('set', { key, value, revisions: true });
        copy = () => {
          const mineNow = copyJson(value);
          return keptForm(mineNow, listIn(mineNow) as unknown[]);
        };
      }
      const revision = (answer as { revision?: unknown } | null)?.revision;
      if (typeof revision === 'number' && after && after.length >= keptListLength && copy) {
        kept.set(key, { revision, value: copy() });
      }
    },
    delete: async (key) => {
      keptOf().delete(key);
      return (await call('delete', { key })) === true;
    },
    save: async () => {
      await call('save');
    },
    reload: async () => {
      await call('reload');
      keptOf().clear();
    },
  };
}

// Per way of reaching the bridge (the page's one bridge for every handle opened by name) and per
// file: the large lists this page keeps.
const keptByBridge = new WeakMap<() => BridgePort, Map<string, Map<string, Kept>>>();

function keptLists(bridge: () => BridgePort, path: string): Map<string, Kept> {
  let files = keptByBridge.get(bridge);
  if (!files) {
    files = new Map();
    keptByBridge.set(bridge, files);
  }
  let kept = files.get(path);
  if (!kept) {
    kept = new Map();
    files.set(path, kept);
  }
  return kept;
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

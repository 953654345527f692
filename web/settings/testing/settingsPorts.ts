// Stand-in ports for the settings window's tests: the memory store, a log of broadcasts, listeners
// the test can fire, keys per provider and a model list the test answers when it wants.
import type { ModelInfo } from '../../ai/providers';
import type { BridgeEvent } from '../../shell/bridge';
import type { I18nPorts } from '../../shell/i18n';
import { memoryStore, type MemoryStore } from '../../shell/testing/memoryStore';
import type { SettingsPorts } from '../state/ports';

export interface ModelRequest {
  provider: string;
  key: string;
  answer(models: ModelInfo[]): void;
  fail(error: unknown): void;
}

export interface TestSettingsPorts extends SettingsPorts {
  store: MemoryStore;
  emitted: Array<{ name: string; payload: unknown }>;
  /** Every operation in order: store operations as the store logs them, broadcasts as "emit:name". */
  order: string[];
  modelRequests: ModelRequest[];
  fire(name: string, payload: unknown): void;
  i18n: Partial<I18nPorts>;
}

/** The version the stand-in shell reports. */
export const testAppVersion = '1.15.8';

/**
 * Stand-in ports over a memory store holding `stored` (a key given as undefined is absent). Unless
 * the test names a "last-seen-version", the user has seen the running version's notes, so no
 * what's-new dialog lies over the window.
 */
export function settingsPorts(stored: Record<string, unknown> = {}, keys: Record<string, string> = {}): TestSettingsPorts {
  const initial = Object.entries({ 'last-seen-version': testAppVersion, ...stored }).filter(([, value]) => value !== undefined);
  const store = memoryStore(Object.fromEntries(initial));
  const emitted: Array<{ name: string; payload: unknown }> = [];
  const order: string[] = [];
  const handlers = new Map<string, Set<(e: BridgeEvent<unknown>) => void>>();
  const modelRequests: ModelRequest[] = [];
  const fire = (name: string, payload: unknown) => handlers.get(name)?.forEach((h) => h({ event: name, payload }));
  const listen = (name: string, handler: (e: BridgeEvent<never>) => void) => {
    const set = handlers.get(name) ?? new Set();
    handlers.set(name, set);
    const h = handler as (e: BridgeEvent<unknown>) => void;
    set.add(h);
    return Promise.resolve(() => {
      set.delete(h);
    });
  };
  const emit = (name: string, payload: unknown) => {
    emitted.push({ name, payload });
    order.push(`emit:${name}`);
    return Promise.resolve();
  };
  // The store's own log is the order of its operations; broadcasts are put between them.
  const storeLog = store.log;
  const trackedStore: MemoryStore = new Proxy(store, {
    get(target, prop, receiver) {
      const value = Reflect.get(target, prop, receiver);
      if (typeof value !== 'function') return value;
      return (...args: unknown[]) => {
        const before = storeLog.length;
        const result = (value as (...a: unknown[]) => unknown).apply(target, args);
        order.push(...storeLog.slice(before));
        return result;
      };
    },
  });
  return {
    store: trackedStore,
    emitted,
    order,
    modelRequests,
    fire,
    emit: emit as SettingsPorts['emit'],
    listen: listen as SettingsPorts['listen'],
    invoke: () => Promise.resolve(null),
    readApiKey: (provider) => Promise.resolve(keys[provider] ?? ''),
    listModels: (provider, key) =>
      new Promise<ModelInfo[]>((resolve, reject) => {
        modelRequests.push({ provider, key, answer: resolve, fail: reject });
      }),
    appVersion: () => Promise.resolve(testAppVersion),
    openUrl: () => Promise.resolve(),
    // No update is offered unless a test answers its own.
    updater: { isStorePackage: () => Promise.resolve(false), check: () => Promise.resolve(null), relaunch: () => Promise.resolve() },
    i18n: {
      store: trackedStore,
      listen: listen as I18nPorts['listen'],
      emit,
      languageTag: () => 'en-US',
      translatePage: () => () => undefined,
    },
  };
}

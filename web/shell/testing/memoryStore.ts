// The one in-memory settings store of the page tests: a StoreHandle over a Map of bare values (as
// readSetting answers them), recording every operation and what each save put on the disk, with
// operations that can be made to fail.
import type { StoreHandle } from '../store';

export interface MemoryStore extends StoreHandle {
  /** The stored values, unwrapped: key -> X for {value: X}. */
  readonly data: Map<string, unknown>;
  /** What the disk held after each save, in order. */
  readonly saves: Array<Record<string, unknown>>;
  /** Operations that reject: "get", "set", "delete", "save", "reload", or "op:key" for one key. */
  readonly failing: Set<string>;
  /** Every operation in order, as "op" or "op:key". */
  readonly log: string[];
}

export function memoryStore(initial: Record<string, unknown> = {}, path = 'settings.json'): MemoryStore {
  const data = new Map<string, unknown>(Object.entries(initial));
  const saves: Array<Record<string, unknown>> = [];
  const failing = new Set<string>();
  const log: string[] = [];
  // Each operation answers on a later microtask, as the bridge does, so callers cannot rely on
  // synchronous answers a real store never gives.
  const run = <T>(op: string, key: string | undefined, body: () => T): Promise<T> => {
    log.push(key === undefined ? op : `${op}:${key}`);
    if (failing.has(op) || (key !== undefined && failing.has(`${op}:${key}`))) {
      return Promise.reject(new Error(`store ${op} failed`));
    }
    return Promise.resolve().then(body);
  };
  return {
    path,
    data,
    saves,
    failing,
    log,
    get<T>(key: string) {
      return run('get', key, () => (data.has(key) ? ({ value: data.get(key) } as T) : undefined));
    },
    set(key, value) {
      return run('set', key, () => {
        data.set(key, (value as { value: unknown } | null)?.value);
      });
    },
    delete(key) {
      return run('delete', key, () => data.delete(key));
    },
    save() {
      return run('save', undefined, () => {
        saves.push(Object.fromEntries(data));
      });
    },
    reload() {
      return run('reload', undefined, () => undefined);
    },
  };
}

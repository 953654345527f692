// A stand-in for the native shell, for logic and browser tests. It plays the shell's side of the
// Qt WebChannel contract (the "bridge" object, window.__SOTTOVOX__), so the pages' real bridge code
// runs against it. One hub can serve several windows: they share the store files, the local files
// and the event bus, as the real process does.

export interface StandInCall {
  label: string;
  name: string;
  args: Record<string, unknown>;
}

export interface StandInEmit {
  from: string;
  name: string;
  payload: unknown;
}

/** A command body: returns the answer, or throws (or rejects with) the error text. */
export type CommandBody = (args: Record<string, unknown>, label: string) => unknown;

export interface StandInWindowState {
  label: string;
  visible: boolean;
  minimized: boolean;
  skipTaskbar: boolean;
  dragging: number;
}

export interface StandInWindow {
  state: StandInWindowState;
  /** Sends an event from the back end to this window only. */
  deliver(name: string, payload?: unknown): void;
}

type Listener = (...args: unknown[]) => void;

function signal() {
  const listeners: Listener[] = [];
  return {
    connect: (fn: Listener) => void listeners.push(fn),
    fire: (...args: unknown[]) => listeners.forEach((fn) => fn(...args)),
  };
}

function clone<T>(value: T): T {
  return value === undefined ? value : JSON.parse(JSON.stringify(value));
}

function base64(bytes: Uint8Array): string {
  let s = '';
  bytes.forEach((b) => (s += String.fromCharCode(b)));
  return btoa(s);
}

function fromBase64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

function safePath(path: unknown): string {
  if (typeof path !== 'string' || path === '' || path.startsWith('/') || path.split(/[\\/]/).includes('..')) {
    throw `path not allowed: ${String(path)}`;
  }
  return path;
}

export interface StandInOptions {
  version?: string;
  name?: string;
  /** Saved store files, as on disk before the program starts. */
  disk?: Record<string, Record<string, unknown>>;
}

export function createStandInHub(options: StandInOptions = {}) {
  const calls: StandInCall[] = [];
  const emitted: StandInEmit[] = [];
  const disk = new Map<string, Record<string, unknown>>(Object.entries(clone(options.disk ?? {})));
  const stores = new Map<string, Map<string, unknown>>();
  const files = new Map<string, Uint8Array>();
  const bodies = new Map<string, CommandBody>();
  const failures = new Map<string, string>();
  const windows: Array<{ label: string; fire: (name: string, payloadJson: string) => void; state: StandInWindowState }> = [];
  const opened: string[] = [];
  let clipboardText = '';

  function state(path: unknown): Map<string, unknown> {
    const p = String(path);
    let s = stores.get(p);
    if (!s) {
      s = new Map(Object.entries(clone(disk.get(p) ?? {})));
      stores.set(p, s);
    }
    return s;
  }

  // Revisions of the store's values: a key that was never set here gets one on first use.
  const revisions = new Map<string, number>();
  let nextRevision = 1;
  function revisionOf(path: unknown, key: string): number {
    const k = `${String(path)}\n${key}`;
    if (!revisions.has(k)) revisions.set(k, nextRevision++);
    return revisions.get(k) as number;
  }

  function windowOf(label: string): StandInWindowState {
    const w = windows.find((x) => x.label === label);
    if (!w) throw `window ${label} not found`;
    return w.state;
  }

  const services: Record<string, CommandBody> = {
    'plugin:store|load': (a) => void state(a.path),
    'plugin:store|get': (a) => {
      const s = state(a.path);
      const key = String(a.key);
      if (a.revisions !== true) return s.has(key) ? { exists: true, value: s.get(key) } : { exists: false, value: null };
      // As the shell's store: the value's revision, and no value for a copy that is current.
      if (!s.has(key)) return { exists: false, value: null, revision: 0 };
      const revision = revisionOf(a.path, key);
      return a.known === revision ? { exists: true, unchanged: true, revision } : { exists: true, value: s.get(key), revision };
    },
    'plugin:store|set': (a) => {
      const s = state(a.path);
      const key = String(a.key);
      let value = a.value;
      if (typeof a.base === 'number' && a.parts !== undefined) {
        const old = s.get(key);
        const wrapped = !Array.isArray(old);
        const list = wrapped ? (old as { value?: unknown } | undefined)?.value : old;
        if (!s.has(key) || revisionOf(a.path, key) !== a.base || !Array.isArray(list)) throw 'the stored value has changed';
        const next: unknown[] = [];
        for (const part of a.parts as Array<{ items?: unknown[]; from?: number; to?: number }>) {
          if (part.items) next.push(...part.items);
          else next.push(...list.slice(part.from, part.to));
        }
        value = wrapped ? { value: next } : next;
      }
      s.set(key, value);
      const revision = nextRevision++;
      revisions.set(`${String(a.path)}\n${key}`, revision);
      return a.revisions === true ? { revision } : undefined;
    },
    'plugin:store|delete': (a) => {
      revisions.delete(`${String(a.path)}\n${String(a.key)}`);
      return state(a.path).delete(String(a.key));
    },
    'plugin:store|save': (a) => void disk.set(String(a.path), Object.fromEntries(state(a.path))),
    'plugin:store|reload': (a) => {
      for (const k of [...revisions.keys()]) if (k.startsWith(`${String(a.path)}\n`)) revisions.delete(k);
      stores.set(String(a.path), new Map(Object.entries(clone(disk.get(String(a.path)) ?? {}))));
    },
    'plugin:fs|read_file': (a) => {
      const data = files.get(safePath(a.path));
      if (!data) throw `No such file: ${String(a.path)}`;
      return base64(data);
    },
    'plugin:fs|write_file': (a) => {
      const path = safePath(a.path);
      const data = fromBase64(String(a.data));
      const before = a.append === true ? files.get(path) ?? new Uint8Array() : new Uint8Array();
      const joined = new Uint8Array(before.length + data.length);
      joined.set(before);
      joined.set(data, before.length);
      files.set(path, joined);
    },
    'plugin:fs|remove': (a) => {
      if (!files.delete(safePath(a.path))) throw `No such file: ${String(a.path)}`;
    },
    'plugin:fs|exists': (a) => files.has(safePath(a.path)),
    'plugin:fs|mkdir': (a) => void safePath(a.path),
    'plugin:clipboard-manager|read_text': () => clipboardText,
    'plugin:clipboard-manager|write_text': (a) => void (clipboardText = String(a.text)),
    'plugin:opener|open_url': (a) => void opened.push(String(a.url)),
    // A shell whose update service finds no update, unless a test answers otherwise.
    'plugin:updater|check': () => null,
    'plugin:app|version': () => options.version ?? '1.0.0',
    'plugin:app|name': () => options.name ?? 'Sottovox',
    'plugin:window|show': (_a, label) => void ((windowOf(label).visible = true), (windowOf(label).minimized = false)),
    'plugin:window|hide': (_a, label) => void (windowOf(label).visible = false),
    'plugin:window|minimize': (_a, label) => void (windowOf(label).minimized = true),
    'plugin:window|is_minimized': (_a, label) => windowOf(label).minimized,
    'plugin:window|set_skip_taskbar': (a, label) => void (windowOf(label).skipTaskbar = a.skip === true),
    'plugin:window|start_dragging': (_a, label) => void windowOf(label).dragging++,
  };

  async function run(label: string, name: string, args: Record<string, unknown>): Promise<unknown> {
    calls.push({ label, name, args });
    const failure = failures.get(name);
    if (failure !== undefined) throw failure;
    const body = bodies.get(name) ?? services[name];
    if (!body) throw `Command ${name} not found`;
    return body(args, label);
  }

  function broadcast(name: string, payload: unknown, label?: string): void {
    const json = JSON.stringify(payload ?? null);
    for (const w of windows) if (label === undefined || w.label === label) w.fire(name, json);
  }

  return {
    calls,
    emitted,
    files,
    disk,
    opened,
    get clipboard() {
      return clipboardText;
    },
    set clipboard(text: string) {
      clipboardText = text;
    },
    /** The live state of a store file, as every window sees it. */
    store(path: string): Map<string, unknown> {
      return state(path);
    },
    /** Answers a command with a body of the test's own. */
    handle(name: string, body: CommandBody): void {
      bodies.set(name, body);
    },
    /** Makes every call of a command fail with the text (undefined ends the failure). */
    fail(name: string, text: string | undefined): void {
      if (text === undefined) failures.delete(name);
      else failures.set(name, text);
    },
    /** Sends an event from the back end to every window, or to one label. */
    deliver(name: string, payload: unknown = null, label?: string): void {
      broadcast(name, payload, label);
    },
    callsOf(name: string): StandInCall[] {
      return calls.filter((c) => c.name === name);
    },
    /**
     * Installs the shell's globals into a window: __SOTTOVOX__ with the label (left out when the
     * label is undefined, as outside the shell), qt.webChannelTransport and QWebChannel.
     */
    attach(win: object, label: string | undefined): StandInWindow {
      const windowState: StandInWindowState = { label: label ?? '', visible: false, minimized: false, skipTaskbar: false, dragging: 0 };
      const answered = signal();
      const event = signal();
      windows.push({ label: label ?? '', state: windowState, fire: (n, p) => event.fire(n, p) });
      const bridge = {
        label: label ?? '',
        invoke(callId: number, name: string, argsJson: string) {
          Promise.resolve()
            .then(() => run(label ?? '', name, JSON.parse(argsJson)))
            .then(
              (result) => answered.fire(callId, true, JSON.stringify(result ?? null)),
              (error) => answered.fire(callId, false, JSON.stringify(error instanceof Error ? error.message : String(error))),
            );
        },
        emitEvent(name: string, payloadJson: string) {
          const payload = JSON.parse(payloadJson);
          emitted.push({ from: label ?? '', name, payload });
          Promise.resolve().then(() => broadcast(name, payload));
        },
        answered,
        event,
      };
      const target = win as Record<string, unknown>;
      if (label !== undefined) target.__SOTTOVOX__ = { label };
      target.qt = { webChannelTransport: { standIn: true } };
      target.QWebChannel = function QWebChannel(_transport: unknown, ready: (c: { objects: Record<string, unknown> }) => void) {
        // The real channel connects asynchronously too.
        Promise.resolve().then(() => ready({ objects: { bridge } }));
      };
      return { state: windowState, deliver: (name, payload = null) => broadcast(name, payload, label ?? '') };
    },
  };
}

export type StandInHub = ReturnType<typeof createStandInHub>;

// Page side of the command and event bridge to the native shell.
//
// The shell injects qwebchannel.js (window.QWebChannel, window.qt.webChannelTransport) and
// publishes one object named "bridge" on the channel. It also sets window.__SOTTOVOX__ = { label }
// before any page script runs, so the window's label is known without waiting for the channel.
// The channel itself connects asynchronously: calls and broadcasts made before it is up wait in a
// queue and go out, in order, once it is.

export type JsonArgs = Record<string, unknown>;

/** What an event handler receives: the event's name and its JSON payload. */
export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
}

export type EventHandler<T = unknown> = (event: BridgeEvent<T>) => void;
export type Unlisten = () => void;

/** The port every page module talks to; tests hand in a stand-in. */
export interface BridgePort {
  /** The window's label, or undefined when the page runs outside the shell. */
  readonly label: string | undefined;
  /** Calls a command; resolves to its JSON answer or rejects with its error text (a string). */
  invoke(name: string, args?: JsonArgs): Promise<unknown>;
  /** Broadcasts an event to every window, this one included. */
  emit(name: string, payload?: unknown): Promise<void>;
  /** Subscribes to an event that reaches this window. */
  listen(name: string, handler: EventHandler): Promise<Unlisten>;
}

/** A Qt WebChannel signal as qwebchannel.js exposes it. */
interface QtSignal<A extends unknown[]> {
  connect(callback: (...args: A) => void): void;
}

/** The native object published as "bridge". */
export interface NativeBridgeObject {
  label?: string;
  invoke(callId: number, name: string, argsJson: string): void;
  emitEvent(name: string, payloadJson: string): void;
  answered: QtSignal<[number, boolean, string]>;
  event: QtSignal<[string, string]>;
}

export interface QWebChannelConstructor {
  new (transport: unknown, ready: (channel: { objects: Record<string, unknown> }) => void): unknown;
}

/** The globals the shell puts into every page of its own origin. */
export interface ShellGlobals {
  __SOTTOVOX__?: { label?: unknown };
  QWebChannel?: QWebChannelConstructor;
  qt?: { webChannelTransport?: unknown };
}

export const BRIDGE_UNAVAILABLE = 'The Sottovox bridge is not available in this page';

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

function parseJson(text: string): unknown {
  if (text === '' || text === undefined || text === null) return null;
  return JSON.parse(text);
}

/** The error text of a failed call: the shell sends it as a JSON string. */
function errorText(resultJson: string): string {
  try {
    const parsed = parseJson(resultJson);
    return typeof parsed === 'string' ? parsed : JSON.stringify(parsed);
  } catch {
    return String(resultJson);
  }
}

/** Builds the bridge over Qt WebChannel for the given window (the real page window in production). */
export function createWebChannelBridge(win: Window & ShellGlobals): BridgePort {
  const rawLabel = win.__SOTTOVOX__?.label;
  const label = typeof rawLabel === 'string' ? rawLabel : undefined;
  const pending = new Map<number, Pending>();
  const listeners = new Map<string, Set<EventHandler>>();
  let nextCallId = 1;
  let native: NativeBridgeObject | undefined;
  let failure: string | undefined;
  let queue: Array<{ run: (obj: NativeBridgeObject) => void; fail: (reason: string) => void }> = [];
  let connecting = false;

  function deliver(name: string, payloadJson: string): void {
    const set = listeners.get(name);
    if (!set || set.size === 0) return;
    let payload: unknown;
    try {
      payload = parseJson(payloadJson);
    } catch {
      console.warn(`Dropped event ${name}: its payload is not JSON`);
      return;
    }
    // Copy first: a handler may unsubscribe while we walk the set.
    for (const handler of [...set]) {
      try {
        handler({ event: name, payload });
      } catch (error) {
        // One failing subscriber must not keep the event from the others; the failure still
        // reaches the page's report of uncaught errors.
        reportUncaught(error);
      }
    }
  }

  function reportUncaught(error: unknown): void {
    if (typeof win.reportError === 'function') {
      win.reportError(error);
      return;
    }
    setTimeout(() => {
      throw error;
    }, 0);
  }

  function settle(callId: number, ok: boolean, resultJson: string): void {
    const call = pending.get(callId);
    if (!call) return;
    pending.delete(callId);
    if (!ok) {
      call.reject(errorText(resultJson));
      return;
    }
    try {
      call.resolve(parseJson(resultJson));
    } catch {
      call.reject(`The answer is not JSON: ${String(resultJson).slice(0, 200)}`);
    }
  }

  function flush(): void {
    const waiting = queue;
    queue = [];
    for (const item of waiting) {
      if (native) item.run(native);
      else item.fail(failure ?? BRIDGE_UNAVAILABLE);
    }
  }

  function fail(reason: string): void {
    failure = reason;
    flush();
  }

  function tryConnect(): boolean {
    const Channel = win.QWebChannel;
    const transport = win.qt?.webChannelTransport;
    if (typeof Channel !== 'function' || !transport) return false;
    new Channel(transport, (channel) => {
      const obj = channel.objects.bridge as NativeBridgeObject | undefined;
      if (!obj || typeof obj.invoke !== 'function') {
        fail(BRIDGE_UNAVAILABLE);
        return;
      }
      obj.answered.connect(settle);
      obj.event.connect(deliver);
      native = obj;
      flush();
    });
    return true;
  }

  function connect(): void {
    if (connecting) return;
    connecting = true;
    if (tryConnect()) return;
    // The shell may inject qwebchannel.js late in document creation; give it until load.
    if (win.document.readyState === 'complete') {
      fail(BRIDGE_UNAVAILABLE);
      return;
    }
    win.addEventListener(
      'load',
      () => {
        if (!tryConnect()) fail(BRIDGE_UNAVAILABLE);
      },
      { once: true },
    );
  }

  function whenReady(run: (obj: NativeBridgeObject) => void, failWith: (reason: string) => void): void {
    if (native) {
      run(native);
      return;
    }
    if (failure) {
      failWith(failure);
      return;
    }
    queue.push({ run, fail: failWith });
    connect();
  }

  return {
    label,
    invoke(name, args = {}) {
      return new Promise((resolve, reject) => {
        let argsJson: string;
        try {
          argsJson = JSON.stringify(args ?? {});
        } catch (e) {
          reject(`Arguments of ${name} are not JSON: ${e instanceof Error ? e.message : String(e)}`);
          return;
        }
        whenReady((obj) => {
          const callId = nextCallId++;
          pending.set(callId, { resolve, reject });
          try {
            obj.invoke(callId, name, argsJson);
          } catch (e) {
            pending.delete(callId);
            reject(e instanceof Error ? e.message : String(e));
          }
        }, reject);
      });
    },
    emit(name, payload = null) {
      return new Promise((resolve, reject) => {
        let payloadJson: string;
        try {
          payloadJson = JSON.stringify(payload ?? null);
        } catch (e) {
          reject(`Payload of ${name} is not JSON: ${e instanceof Error ? e.message : String(e)}`);
          return;
        }
        whenReady((obj) => {
          try {
            obj.emitEvent(name, payloadJson);
            resolve();
          } catch (e) {
            reject(e instanceof Error ? e.message : String(e));
          }
        }, reject);
      });
    },
    listen(name, handler) {
      let set = listeners.get(name);
      if (!set) {
        set = new Set();
        listeners.set(name, set);
      }
      // Each subscription gets its own entry, so the same function may be subscribed twice.
      const entry: EventHandler = (e) => handler(e);
      set.add(entry);
      // Connect now, so events that arrive before the first command are not missed.
      whenReady(
        () => undefined,
        () => undefined,
      );
      return Promise.resolve(() => {
        set!.delete(entry);
      });
    },
  };
}

let current: BridgePort | undefined;

/** The page's bridge, made on first use from the real window. */
export function getBridge(): BridgePort {
  if (!current) current = createWebChannelBridge(window as Window & ShellGlobals);
  return current;
}

/** Replaces the page's bridge (tests and stand-ins); returns the one it replaced. */
export function setBridge(bridge: BridgePort | undefined): BridgePort | undefined {
  const before = current;
  current = bridge;
  return before;
}

/** Calls a back-end command or shell service by name with a JSON object of camelCase arguments. */
export function invokeCommand<T = unknown>(name: string, args: JsonArgs = {}): Promise<T> {
  return getBridge().invoke(name, args) as Promise<T>;
}

/** Subscribes this page to an event; resolves to the function that ends the subscription. */
export function listenEvent<T = unknown>(name: string, handler: EventHandler<T>): Promise<Unlisten> {
  return getBridge().listen(name, handler as EventHandler);
}

/** Sends an event to every window's page, this page's own included. */
export function emitEvent(name: string, payload: unknown = null): Promise<void> {
  return getBridge().emit(name, payload);
}

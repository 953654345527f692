// The overlay page's dictation state: what the box shows (an observable view), the flags the key
// handling, the recording and the processing share, and the closing notice.
import type { AppClassification } from '../ai/apps';
import { emptyStyles, type StyleSettings } from '../ai/styles';
import type { PageEventName, PageEventPayloads } from '../shell/settingsRegistry';
import { activationDefaults, type ActivationSettings, type ModifierName } from './activation';
import type { DictationPorts } from './dictationPorts';

export type RecordingKeyState = 'idle' | 'holding' | 'deciding' | 'handsfree' | 'stopping';

/** What the overlay box renders. Status texts are English; the page shows them through translateUiText. */
export interface DictationView {
  status: string;
  progress: string;
  busy: boolean;
  keyState: RecordingKeyState;
  handsFreeShown: boolean;
  elapsedMs: number;
  readAlongText: string;
  targetApp: AppClassification;
  styleSettings: StyleSettings;
  hotkeyLabel: string;
}

export interface ViewStore<T> {
  get(): T;
  set(change: Partial<T>): void;
  subscribe(listener: () => void): () => void;
}

export function createViewStore<T extends object>(initial: T): ViewStore<T> {
  let current = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    set(change) {
      const keys = Object.keys(change) as Array<keyof T>;
      if (keys.every((k) => Object.is(current[k], change[k]))) return;
      current = { ...current, ...change };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

export const readyStatus = 'Ready...';

export function initialView(): DictationView {
  return {
    status: readyStatus,
    progress: '',
    busy: false,
    keyState: 'idle',
    handsFreeShown: false,
    elapsedMs: 0,
    readAlongText: '',
    targetApp: { category: 'other', name: '' },
    styleSettings: emptyStyles,
    hotkeyLabel: 'F8',
  };
}

/** Mutable page references that are not rendered. */
export interface DictationFlags {
  keyDown: boolean;
  lastPressAt: number;
  pressAt: number;
  releaseAt: number;
  starting: boolean;
  stopRequested: boolean;
  discard: boolean;
  escapeBound: boolean;
  modifierQuery: boolean;
  activation: ActivationSettings;
  hotkeyModifiers: ModifierName[];
  readAlongOn: boolean;
  targetWindow: number;
  recordingStartAt: number;
  /** Counts dictations, so late work of an earlier one can tell it is late. */
  dictation: number;
}

/** The shared core: ports, the view, the flags and the small operations every part uses. */
export interface DictationCore {
  ports: DictationPorts;
  view: ViewStore<DictationView>;
  flags: DictationFlags;
  isBusy(): boolean;
  setBusy(busy: boolean): void;
  keyState(): RecordingKeyState;
  setKeyState(state: RecordingKeyState): void;
  setStatus(text: string): void;
  /** Shows a closing text; after ms hides the overlay, clears the busy flag and sets "Ready...". */
  flashStatus(text: string, ms: number): void;
  /** Hides the overlay window; a failure is written to the console only. */
  hideQuietly(): Promise<void>;
  sleep(ms: number): Promise<void>;
  /** Sends an event; a failure to send is ignored. */
  emitQuietly<N extends PageEventName>(name: N, payload: PageEventPayloads[N]): void;
}

export function createDictationCore(ports: DictationPorts): DictationCore {
  const view = createViewStore(initialView());
  const flags: DictationFlags = {
    keyDown: false,
    lastPressAt: 0,
    pressAt: 0,
    releaseAt: 0,
    starting: false,
    stopRequested: false,
    discard: false,
    escapeBound: false,
    modifierQuery: false,
    activation: { ...activationDefaults },
    hotkeyModifiers: [],
    readAlongOn: false,
    targetWindow: 0,
    recordingStartAt: 0,
    dictation: 0,
  };
  const core: DictationCore = {
    ports,
    view,
    flags,
    isBusy: () => view.get().busy,
    setBusy: (busy) => view.set({ busy }),
    keyState: () => view.get().keyState,
    setKeyState: (keyState) => view.set({ keyState }),
    setStatus: (status) => view.set({ status }),
    flashStatus(text, ms) {
      view.set({ status: text, progress: '' });
      ports.clock.setTimeout(() => {
        void core.hideQuietly();
        view.set({ busy: false, status: readyStatus });
      }, ms);
    },
    hideQuietly: () =>
      ports.window.hide().catch((error: unknown) => {
        ports.console.error('hide err', error);
      }),
    sleep: (ms) => new Promise<void>((resolve) => ports.clock.setTimeout(() => resolve(), ms)),
    emitQuietly(name, payload) {
      ports.emit(name, payload).catch(() => undefined);
    },
  };
  return core;
}

/** The text of a failure for a notice: its message, else the failure as text. */
export function failureText(error: unknown): string {
  if (error instanceof Error) return error.message || String(error);
  if (error !== null && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

// Fakes for the dictation tests: a microphone whose recorders the test drives chunk by chunk, a
// window, a command bridge and the providers, beside the page tests' memory store. Used with fake
// timers.
import { vi } from 'vitest';
import { memoryStore, type MemoryStore } from '../shell/testing/memoryStore';
import type { JsonArgs } from '../shell/bridge';
import type { UiLanguage } from '../shell/translations';
import { createDictationController, type DictationOptions } from './dictation';
import type {
  AnalyserLike,
  AudioContextLike,
  CompletePort,
  DictationPorts,
  MediaPort,
  MicrophoneCapture,
  RecorderLike,
  TranscribePort,
} from './dictationPorts';

/** A blob of n bytes. */
export function bytes(n: number): Blob {
  return new Blob([new Uint8Array(n)], { type: 'audio/webm' });
}

export class FakeRecorder implements RecorderLike {
  state: 'inactive' | 'recording' | 'paused' = 'inactive';
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  timeslice = 0;
  /** Bytes handed over as the last chunk when the recorder stops. */
  finalBytes = 0;
  constructor(readonly stream: MediaStream, readonly mimeType: string) {}
  start(timeslice: number): void {
    this.timeslice = timeslice;
    this.state = 'recording';
  }
  deliver(n: number): void {
    this.ondataavailable?.({ data: bytes(n) });
  }
  stop(): void {
    if (this.state === 'inactive') throw new Error('InvalidStateError');
    this.state = 'inactive';
    // Like the browser: the last data, then the stop event, each in a later task.
    void Promise.resolve().then(() => {
      if (this.finalBytes > 0) this.deliver(this.finalBytes);
      this.onstop?.();
    });
  }
}

export class FakeTrack extends EventTarget {
  stopped = false;
  stop(): void {
    this.stopped = true;
  }
  end(): void {
    this.dispatchEvent(new Event('ended'));
  }
}

export interface FakeCapture extends MicrophoneCapture {
  /** How often the recording released it. */
  releases: number;
}

export interface FakeMicrophone extends MediaPort {
  recorders: FakeRecorder[];
  requests: MediaStreamConstraints[];
  captures: FakeCapture[];
  tracks: FakeTrack[];
  contexts: Array<AudioContextLike & { closed: boolean }>;
  /** True while the fake input is loud; silence otherwise. */
  loud: boolean;
  /** Constraints that fail: "exact" (the chosen device), "default", or both. */
  failing: Set<'exact' | 'default'>;
  /** While set, opening the microphone waits for it. */
  gate: Promise<void> | null;
  /** Makes the next recorder creations throw, by timeslice: 1000 segment, 5000 archive (checked at start). */
  failStart: Set<number>;
  segment(): FakeRecorder;
  segments(): FakeRecorder[];
  archive(): FakeRecorder | undefined;
}

export function fakeMicrophone(): FakeMicrophone {
  const mic: FakeMicrophone = {
    recorders: [],
    requests: [],
    captures: [],
    tracks: [],
    contexts: [],
    loud: true,
    failing: new Set(),
    failStart: new Set(),
    gate: null,
    async openCapture(constraints) {
      mic.requests.push(constraints);
      if (mic.gate) await mic.gate;
      const exact = typeof constraints.audio === 'object' && 'deviceId' in constraints.audio;
      if (mic.failing.has(exact ? 'exact' : 'default')) throw new DOMException('Requested device not found', 'NotFoundError');
      const track = new FakeTrack();
      mic.tracks.push(track);
      let context: (AudioContextLike & { closed: boolean }) | null = null;
      const capture: FakeCapture = {
        stream: { getTracks: () => [track], getAudioTracks: () => [track] } as unknown as MediaStream,
        releases: 0,
        createAudioContext() {
          context = fakeAudioContext(mic);
          mic.contexts.push(context);
          return context;
        },
        release() {
          capture.releases += 1;
          track.stop();
          void context?.close();
        },
      };
      mic.captures.push(capture);
      return capture;
    },
    createRecorder(stream, options) {
      const recorder = new FakeRecorder(stream, options.mimeType);
      const start = recorder.start.bind(recorder);
      recorder.start = (timeslice: number) => {
        if (mic.failStart.has(timeslice)) throw new Error(`recorder ${timeslice} refused`);
        start(timeslice);
      };
      mic.recorders.push(recorder);
      return recorder;
    },
    segment() {
      const list = mic.segments();
      return list[list.length - 1];
    },
    segments: () => mic.recorders.filter((r) => r.timeslice === 1000),
    archive: () => mic.recorders.find((r) => r.timeslice === 5000),
  };
  return mic;
}

/** An audio context whose analyser hears the fake input: loud or silent as the microphone says. */
function fakeAudioContext(mic: FakeMicrophone): AudioContextLike & { closed: boolean } {
  const analyser: AnalyserLike = {
    fftSize: 2048,
    getByteTimeDomainData(target) {
      target.fill(128);
      if (mic.loud) for (let i = 0; i < target.length; i += 2) target[i] = 200;
    },
    getByteFrequencyData(target) {
      target.fill(0);
    },
  };
  const context = {
    state: 'running',
    closed: false,
    createAnalyser: () => analyser,
    createMediaStreamSource: () => ({ connect: () => undefined }),
    close: async () => {
      context.closed = true;
      context.state = 'closed';
    },
  };
  return context;
}

export interface InvokeCall {
  name: string;
  args: JsonArgs;
}

export type CommandHandler = (args: JsonArgs) => unknown;

export interface Harness {
  ports: DictationPorts;
  store: MemoryStore;
  mic: FakeMicrophone;
  calls: InvokeCall[];
  commands: Map<string, CommandHandler>;
  emitted: Array<{ name: string; payload: unknown }>;
  windowCalls: string[];
  files: { writes: Array<{ path: string; size: number; append: boolean }>; removed: string[]; failWrites: number };
  logs: Array<{ area: string; provider?: string; status?: number; message?: unknown }>;
  consoleLines: string[];
  transcribe: ReturnType<typeof vi.fn<TranscribePort>>;
  complete: ReturnType<typeof vi.fn<CompletePort>>;
  visualizer: string[];
  language: { current: UiLanguage };
  /** Whether the page's window has the keyboard focus. */
  focus: { current: boolean };
  controller: ReturnType<typeof createDictationController>;
  callsOf(name: string): InvokeCall[];
}

export interface HarnessOptions extends DictationOptions {
  settings?: Record<string, unknown>;
  /** Keys of the keyring by provider id; groq has a key unless told otherwise. */
  keys?: Record<string, string>;
}

export function harness(options: HarnessOptions = {}): Harness {
  const store = memoryStore(options.settings ?? {});
  const mic = fakeMicrophone();
  const calls: InvokeCall[] = [];
  const keys = options.keys ?? { groq: 'gsk-test' };
  const commands = new Map<string, CommandHandler>([
    ['foreground_app', () => ({ exe: 'notepad.exe', title: 'Untitled', hwnd: 4242 })],
    ['modifiers_held', () => false],
    ['update_feature_shortcut', () => null],
    ['type_text', () => 'type'],
    ['secret_get', (args) => keys[String(args.name).replace(/-api-key$/, '')] ?? null],
  ]);
  const emitted: Array<{ name: string; payload: unknown }> = [];
  const windowCalls: string[] = [];
  const files = { writes: [] as Array<{ path: string; size: number; append: boolean }>, removed: [] as string[], failWrites: 0 };
  const logs: Harness['logs'] = [];
  const consoleLines: string[] = [];
  const line = (...args: unknown[]) => consoleLines.push(args.map((a) => (a instanceof Error ? a.message : String(a))).join(' '));
  const transcribe = vi.fn<TranscribePort>(async () => 'hello world');
  const complete = vi.fn<CompletePort>(async (request) => request.fallbackText);
  const visualizer: string[] = [];
  const language = { current: 'en' as UiLanguage };
  const focus = { current: false };

  const ports: DictationPorts = {
    invoke: async (name, args = {}) => {
      calls.push({ name, args });
      const handler = commands.get(name);
      if (!handler) throw `command ${name} not found`;
      return handler(args);
    },
    emit: async (name, payload) => {
      emitted.push({ name, payload });
    },
    store,
    files: {
      async writeFile(path, data, opts) {
        if (files.failWrites > 0) {
          files.failWrites -= 1;
          throw new Error('disk full');
        }
        files.writes.push({ path, size: data.length, append: opts?.append === true });
      },
      async remove(path) {
        files.removed.push(path);
      },
    },
    readClipboardText: async () => '',
    window: {
      show: async () => {
        windowCalls.push('show');
      },
      hide: async () => {
        windowCalls.push('hide');
      },
    },
    media: mic,
    clock: {
      now: () => Date.now(),
      wallNow: () => Date.now(),
      setTimeout: (fn, ms) => setTimeout(fn, ms),
      clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
      setInterval: (fn, ms) => setInterval(fn, ms),
      clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
    },
    transcribe,
    complete,
    logDiagnostic: async (entry) => {
      logs.push(entry);
    },
    language: () => language.current,
    hasFocus: () => focus.current,
    placeOverlay: async () => {
      windowCalls.push('place');
    },
    visualizer: {
      reset: () => visualizer.push('reset'),
      start: (_a, style) => visualizer.push(`start:${style ?? ''}`),
      stop: () => visualizer.push('stop'),
    },
    console: { error: line, warn: line, info: line },
  };
  const controller = createDictationController(ports, options);
  return {
    ports,
    store,
    mic,
    calls,
    commands,
    emitted,
    windowCalls,
    files,
    logs,
    consoleLines,
    transcribe,
    complete,
    visualizer,
    language,
    focus,
    controller,
    callsOf: (name) => calls.filter((c) => c.name === name),
  };
}

/** Lets pending promise work run without moving the clock. */
export async function flush(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
}

export const t0 = 1_767_621_787_123;

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T = void>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * Speaks one dictation by holding the key: every part but the last fills a segment that is cut at
 * 90 s, the last is the final part. Segment i carries 1000 + i bytes, and the transcript of a
 * segment is its part; an Error part fails every attempt.
 */
export async function holdAndSpeak(h: Harness, parts: ReadonlyArray<string | Error>): Promise<void> {
  h.transcribe.mockImplementation(async (audio) => {
    const part = parts[audio.size - 1000];
    if (part instanceof Error) throw part;
    return part ?? '';
  });
  void h.controller.handlePress();
  await flush();
  for (let i = 0; i < parts.length - 1; i++) {
    h.mic.segment().deliver(1000 + i);
    await vi.advanceTimersByTimeAsync(90_000);
  }
  h.mic.segment().finalBytes = 1000 + parts.length - 1;
  await vi.advanceTimersByTimeAsync(1000);
  h.controller.handleRelease();
  await flush();
}

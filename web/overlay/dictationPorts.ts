// Everything the dictation logic needs from the outside world. The overlay page hands in the real
// ones (bridge, store, files, microphone, providers, answer panel); tests hand in fakes.
import type { CompletionRequest } from '../ai/chat';
import type { QuestionModeSettings } from '../answers/questionSettings';
import type { JsonArgs } from '../shell/bridge';
import type { EmitPageEvent } from '../shell/settingsRegistry';
import type { DiagnosticInput } from '../shell/diagnostics';
import type { LocalFiles } from '../shell/services';
import type { StoreHandle } from '../shell/store';
import type { UiLanguage } from '../shell/translations';

/** A monotonic clock with fractional milliseconds, the wall clock, and the timers of the page. */
export interface ClockPort {
  now(): number;
  wallNow(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export const pageClock: ClockPort = {
  now: () => performance.now(),
  wallNow: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof globalThis.setInterval>),
};

/** The part of MediaRecorder the recording uses. */
export interface RecorderLike {
  readonly state: 'inactive' | 'recording' | 'paused';
  ondataavailable: ((event: { data: Blob }) => void) | null;
  onstop: (() => void) | null;
  start(timesliceMs: number): void;
  stop(): void;
}

export interface AnalyserLike {
  fftSize: number;
  getByteTimeDomainData(target: Uint8Array): void;
  getByteFrequencyData(target: Uint8Array): void;
}

export interface AudioContextLike {
  readonly state: string;
  createAnalyser(): AnalyserLike;
  createMediaStreamSource(stream: MediaStream): { connect(node: AnalyserLike): unknown };
  resume?(): Promise<void>;
  close(): Promise<void>;
}

/** The microphone of one recording: its stream and the audio context that analyses it. */
export interface MicrophoneCapture {
  readonly stream: MediaStream;
  /** The audio context of the level analysis; `release` closes it. */
  createAudioContext(): AudioContextLike;
  /** Stops every track, closes the audio context and lets the engine free what it kept for them. */
  release(): void;
}

export interface MediaPort {
  /** Opens the microphone for one recording; fails as getUserMedia fails. */
  openCapture(constraints: MediaStreamConstraints): Promise<MicrophoneCapture>;
  createRecorder(stream: MediaStream, options: { mimeType: string }): RecorderLike;
}

/**
 * A capture in a hidden frame of its own, which its release removes. The engine keeps every audio
 * context a document has made, closed or not, as long as the document lives (it goes on watching
 * the microphone permission for it), and with it the context's graph on the microphone: about
 * 0.2 MiB a recording. A recording's frame takes all of that with it when it goes.
 */
export async function openFramedCapture(doc: Document, constraints: MediaStreamConstraints): Promise<MicrophoneCapture> {
  const frame = doc.createElement('iframe');
  frame.hidden = true;
  doc.body.appendChild(frame);
  try {
    const view = frame.contentWindow as (Window & typeof globalThis) | null;
    if (!view) throw new Error('The microphone frame has no window');
    // Asked for from the frame, so that the frame's audio context may run: the engine lets a
    // document play sound without a gesture while it captures.
    const stream = await view.navigator.mediaDevices.getUserMedia(constraints);
    let context: AudioContextLike | null = null;
    return {
      stream,
      createAudioContext: () => (context = new view.AudioContext() as unknown as AudioContextLike),
      release() {
        for (const track of stream.getTracks()) track.stop();
        if (context && context.state !== 'closed') context.close().catch(() => undefined);
        frame.remove();
      },
    };
  } catch (error) {
    frame.remove();
    throw error;
  }
}

export const browserMedia: MediaPort = {
  openCapture: (constraints) => openFramedCapture(document, constraints),
  createRecorder: (stream, options) => new MediaRecorder(stream, options) as unknown as RecorderLike,
};

/** The overlay window of this page. */
export interface OverlayWindowPort {
  show(): Promise<void>;
  hide(): Promise<void>;
}

/** Speech to text of one recording: resolves to the transcript, rejects with the service's failure. */
export type TranscribePort = (audio: Blob, apiKey: string, provider: string, vocabulary: string) => Promise<string>;

/** One completion: never rejects, answers the fallback on any failure. */
export type CompletePort = (request: CompletionRequest) => Promise<string>;

/** The level drawing of the page: started at a dictation's start, stopped at its stop. */
export interface VisualizerPort {
  /** A fresh animation memory for the dictation that starts now. */
  reset(): void;
  /** Starts the draw loop on the analyser; a style id given here becomes the current style. */
  start(analyser: AnalyserLike, style: string | undefined): void;
  /** Cancels the pending frame and draws the idle line. */
  stop(): void;
}

/** What the question flow reaches of the overlay page (the answer panel and the hand-off). */
export interface AnswersPort {
  isPanelOpen(): boolean;
  collapseAnswerPanel(): Promise<void>;
  /**
   * Answers a spoken question. It removes the recording file, clears the busy flag and sets
   * "Ready..." (or ends with a notice through `flashStatus`) itself.
   */
  askQuestion(
    store: StoreHandle,
    question: string,
    file: string | null,
    rawText: string,
    settings: QuestionModeSettings,
  ): Promise<void>;
}

export interface ConsolePort {
  error(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  info(...args: unknown[]): void;
}

export interface DictationPorts {
  invoke(name: string, args?: JsonArgs): Promise<unknown>;
  emit: EmitPageEvent;
  store: StoreHandle;
  files: Pick<LocalFiles, 'writeFile' | 'remove'>;
  readClipboardText(): Promise<string>;
  window: OverlayWindowPort;
  media: MediaPort;
  clock: ClockPort;
  transcribe: TranscribePort;
  complete: CompletePort;
  logDiagnostic(entry: DiagnosticInput): Promise<void>;
  /** The interface language at the moment of the call. */
  language(): UiLanguage;
  /** Whether this page's window has the keyboard focus now (the answer panel being read). */
  hasFocus(): boolean;
  /** The placement chain at a dictation's start: positions the overlay and shows it while busy. */
  placeOverlay(): Promise<void>;
  visualizer: VisualizerPort;
  console: ConsolePort;
}

// One recording: the microphone with a segment recorder (sent to speech to text part by part while
// the user speaks) and an archive recorder (the whole recording appended to one file), the 100 ms
// tick that cuts segments and drives the key timers, the read-along preview, and the hand-over to
// processing when the recording has ended.
import { readSetting } from '../shell/store';
import { readAlongIntervalMs, shouldCutSegment, signalLevel, silenceLevel, tailText } from './activation';
import type { AnalyserLike, MicrophoneCapture, RecorderLike } from './dictationPorts';
import type { DictationCore } from './dictationState';
import {
  lookUpSpeechToText,
  minSegmentBytes,
  recordingMimeType,
  transcribeSegment,
  type PaymentState,
  type SegmentResult,
  type SpeechToTextChoice,
} from './segmenter';
import { isPromptEcho } from '../ai/vocabulary';
import { removeRecordingFile } from './history';

export const tickMs = 100;
export const segmentChunkMs = 1000;
export const archiveChunkMs = 5000;
export const readAlongMaxChars = 120;

/**
 * How a dictation asks for the microphone besides the device. No echo cancellation: the page plays
 * nothing while it records, so there is no echo to cancel, and the engine never gives back the
 * memory of an echo canceller once made (about 0.6 MiB per dictation in the page's renderer).
 */
export const microphoneProcessing = Object.freeze({ echoCancellation: false });

/** The read-along preview's memory, reused across recordings. */
export interface ReadAlongState {
  committed: string;
  carry: string;
  latest: string;
  segment: number;
  busy: boolean;
  lastAt: number;
  lastChunks: number;
}

/** What one recording hands to processing. */
export interface FinishedRecording extends PaymentState {
  /** One pending result per segment, in cut order. */
  results: Array<Promise<SegmentResult>>;
  discard: boolean;
  speechToText(): Promise<SpeechToTextChoice | null>;
}

type Phase = 'starting' | 'recording' | 'stopping' | 'finishing' | 'done';

interface Archive {
  recorder: RecorderLike | null;
  name: string;
  bytes: number;
  chain: Promise<void>;
  broken: boolean;
}

/** Everything of one recording, so late work of an earlier recording never touches a later one. */
interface Session extends FinishedRecording {
  phase: Phase;
  capture: MicrophoneCapture | null;
  stream: MediaStream | null;
  analyser: AnalyserLike | null;
  segmentRecorder: RecorderLike | null;
  segmentChunks: Blob[];
  segmentStartAt: number;
  quietStart: number | null;
  tick: unknown;
  lastWholeSecond: number;
  archive: Archive | null;
  choice: Promise<SpeechToTextChoice | null> | null;
}

export interface RecordingController {
  startRecording(): Promise<void>;
  stopRecording(): void;
  /** The analyser of the running recording, for the level drawing. */
  analyser(): AnalyserLike | null;
  readAlong: ReadAlongState;
}

export interface RecordingHooks {
  /** The key part of every tick (hold latch, modifier latch, limit). */
  checkKeyTimers(now: number): void;
  leaveHandsFree(): void;
  loadActivation(): Promise<void>;
  /** Processing of the finished recording; it clears the busy flag when it ends. */
  processRecording(recording: FinishedRecording, file: string): Promise<void>;
}

function blobBytes(blob: Blob): Promise<ArrayBuffer> {
  if (typeof blob.arrayBuffer === 'function') return blob.arrayBuffer();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(blob);
  });
}

function micFailureText(error: unknown): string {
  const message =
    error !== null && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string'
      ? (error as { message: string }).message
      : '';
  if (message !== '') return message;
  const text = error === undefined || error === null ? '' : String(error);
  return text !== '' ? text : 'Mic check failed';
}

export function createRecordingController(core: DictationCore, hooks: RecordingHooks): RecordingController {
  const { ports, flags, view } = core;
  const clock = ports.clock;
  const historyPorts = { files: ports.files, wallNow: () => clock.wallNow(), console: ports.console };
  const readAlong: ReadAlongState = {
    committed: '',
    carry: '',
    latest: '',
    segment: 0,
    busy: false,
    lastAt: 0,
    lastChunks: 0,
  };
  let session: Session | null = null;

  const isCurrent = (s: Session) => session === s;

  function speechToText(s: Session): Promise<SpeechToTextChoice | null> {
    if (!s.choice) {
      s.choice = lookUpSpeechToText(ports);
      // Awaited later by whoever needs it; never left as an unhandled rejection meanwhile.
      s.choice.catch(() => undefined);
    }
    return s.choice;
  }

  function showReadAlong(): void {
    if (!flags.readAlongOn || core.keyState() !== 'handsfree') return;
    const joined = [readAlong.committed, readAlong.carry, readAlong.latest].filter((t) => t !== '').join(' ');
    if (joined !== '') view.set({ readAlongText: tailText(joined, readAlongMaxChars) });
  }

  function segmentResult(s: Session, audio: Promise<Blob>): Promise<SegmentResult> {
    const result = audio.then(async (blob) => {
      const outcome =
        blob.size < minSegmentBytes || s.discard
          ? ''
          : await transcribeSegment(ports, await speechToText(s), blob, s);
      if (isCurrent(s)) {
        if (outcome) readAlong.committed = `${readAlong.committed} ${outcome}`.trim();
        readAlong.carry = '';
        showReadAlong();
      }
      return outcome;
    });
    result.catch(() => undefined);
    return result;
  }

  function startSegmentRecorder(s: Session, stream: MediaStream): Blob[] {
    const recorder = ports.media.createRecorder(stream, { mimeType: recordingMimeType });
    const chunks: Blob[] = [];
    recorder.ondataavailable = (event) => {
      if (event.data && event.data.size > 0) chunks.push(event.data);
    };
    recorder.onstop = () => void finishRecording(s, chunks);
    recorder.start(segmentChunkMs);
    s.segmentRecorder = recorder;
    readAlong.segment += 1;
    readAlong.lastChunks = 0;
    s.segmentStartAt = clock.now();
    s.quietStart = null;
    return chunks;
  }

  function cutSegment(s: Session): void {
    const ending = s.segmentRecorder;
    const stream = s.stream;
    if (!ending || !stream || ending.state === 'inactive') return;
    const endingChunks = s.segmentChunks;
    let next: Blob[];
    try {
      // The next recorder runs before the ending one stops, so no audio falls between segments.
      next = startSegmentRecorder(s, stream);
    } catch (error) {
      // Without a new recorder the running one simply goes on: nothing is lost.
      s.segmentRecorder = ending;
      void ports.logDiagnostic({ area: 'recording', message: error instanceof Error ? error.message : String(error) });
      return;
    }
    let complete!: (audio: Blob) => void;
    const audio = new Promise<Blob>((resolve) => {
      complete = resolve;
    });
    s.results.push(segmentResult(s, audio));
    readAlong.carry = readAlong.latest;
    readAlong.latest = '';
    s.segmentChunks = next;
    ending.onstop = () => complete(new Blob(endingChunks, { type: recordingMimeType }));
    ending.stop();
  }

  async function previewReadAlong(s: Session, now: number): Promise<void> {
    const chunks = s.segmentChunks;
    if (readAlong.busy || chunks.length < 2 || chunks.length === readAlong.lastChunks) return;
    // The choice is shared with the segments; a failed lookup makes no preview.
    const choice = await speechToText(s).catch(() => null);
    if (!choice || choice.provider === 'sottovox' || readAlong.busy || !isCurrent(s)) return;
    readAlong.busy = true;
    readAlong.lastAt = now;
    readAlong.lastChunks = chunks.length;
    const segment = readAlong.segment;
    try {
      const text = await ports.transcribe(
        new Blob(chunks.slice(), { type: recordingMimeType }),
        choice.apiKey,
        choice.provider,
        choice.vocabulary,
      );
      if (isCurrent(s) && readAlong.segment === segment && !isPromptEcho(text, choice.vocabulary)) {
        readAlong.latest = text.trim();
        showReadAlong();
      }
    } catch {
      // A preview is only a preview.
    } finally {
      readAlong.busy = false;
    }
  }

  function recordingTick(s: Session): void {
    const now = clock.now();
    const elapsed = now - flags.recordingStartAt;
    const whole = Math.floor(elapsed / 1000);
    if (whole !== s.lastWholeSecond) {
      s.lastWholeSecond = whole;
      view.set({ elapsedMs: elapsed });
    }
    if (s.analyser) {
      const samples = new Uint8Array(64);
      s.analyser.getByteTimeDomainData(samples);
      if (signalLevel(samples) < silenceLevel) s.quietStart ??= now;
      else s.quietStart = null;
    }
    const quiet = s.quietStart === null ? 0 : now - s.quietStart;
    if (shouldCutSegment(now - s.segmentStartAt, quiet)) {
      cutSegment(s);
    } else if (flags.readAlongOn && core.keyState() === 'handsfree' && now - readAlong.lastAt >= readAlongIntervalMs) {
      void previewReadAlong(s, now);
    }
    hooks.checkKeyTimers(now);
  }

  function stopTick(s: Session): void {
    if (s.tick !== null) {
      clock.clearInterval(s.tick);
      s.tick = null;
    }
  }

  function startArchive(s: Session, stream: MediaStream): void {
    const archive: Archive = {
      recorder: null,
      name: `audio-${Math.floor(clock.wallNow())}.webm`,
      bytes: 0,
      chain: Promise.resolve(),
      broken: false,
    };
    s.archive = archive;
    try {
      const recorder = ports.media.createRecorder(stream, { mimeType: recordingMimeType });
      recorder.ondataavailable = (event) => {
        const data = event.data;
        if (!data || data.size <= 0) return;
        archive.chain = archive.chain.then(async () => {
          if (archive.broken) return;
          try {
            const bytes = new Uint8Array(await blobBytes(data));
            await ports.files.writeFile(archive.name, bytes, { append: archive.bytes > 0 });
            archive.bytes += bytes.length;
          } catch (error) {
            ports.console.error('Failed to save audio file:', error);
            if (archive.bytes === 0) {
              // Without its first chunk the file has no header and can never be played: give it up.
              archive.broken = true;
              await removeRecordingFile(historyPorts, archive.name);
            }
          }
        });
      };
      recorder.start(archiveChunkMs);
      archive.recorder = recorder;
    } catch (error) {
      archive.recorder = null;
      ports.console.error('Archive recorder failed:', error);
      void ports.logDiagnostic({ area: 'recording', message: error instanceof Error ? error.message : String(error) });
    }
  }

  async function stopArchive(s: Session): Promise<string> {
    const archive = s.archive;
    if (!archive) return '';
    const recorder = archive.recorder;
    archive.recorder = null;
    if (recorder && recorder.state !== 'inactive') {
      await new Promise<void>((resolve) => {
        recorder.onstop = () => resolve();
        recorder.stop();
      });
    }
    await archive.chain;
    return archive.bytes > 0 && !archive.broken ? archive.name : '';
  }

  /** Stops the tracks and closes the analysis context, with all the engine keeps for them. */
  function releaseMicrophone(s: Session): void {
    s.capture?.release();
  }

  async function openMicrophone(): Promise<MicrophoneCapture> {
    const chosen = await readSetting(ports.store, 'microphone');
    const deviceId =
      chosen !== null && typeof chosen === 'object' && typeof (chosen as { deviceId?: unknown }).deviceId === 'string'
        ? (chosen as { deviceId: string }).deviceId
        : '';
    if (deviceId !== '') {
      try {
        return await ports.media.openCapture({ audio: { deviceId: { exact: deviceId }, ...microphoneProcessing } });
      } catch (error) {
        ports.console.warn('Chosen microphone unavailable, using the default:', error);
      }
    }
    return ports.media.openCapture({ audio: { ...microphoneProcessing } });
  }

  /** The stop bits of a running recording: tick, hands-free look, status, level drawing. */
  function halt(s: Session): void {
    stopTick(s);
    hooks.leaveHandsFree();
    core.setStatus(s.discard || flags.discard ? 'Discarded' : 'Processing...');
    ports.visualizer.stop();
  }

  async function finishRecording(s: Session, chunks: Blob[]): Promise<void> {
    if (s.phase === 'finishing' || s.phase === 'done') return;
    if (s.phase === 'recording') {
      // The recorder ended on its own (the microphone went away): end the recording like a stop.
      core.setKeyState('idle');
      halt(s);
    }
    s.phase = 'finishing';
    s.discard = flags.discard;
    const audio = new Blob(chunks, { type: recordingMimeType });
    if (audio.size >= minSegmentBytes && !s.discard) {
      s.results.push(segmentResult(s, Promise.resolve(audio)));
    }
    stopTick(s);
    const file = await stopArchive(s).catch(() => '');
    releaseMicrophone(s);
    core.emitQuietly('recording-state', { state: 'idle' });
    s.phase = 'done';
    await hooks.processRecording(s, file);
  }

  async function failStart(s: Session, error: unknown): Promise<void> {
    void ports.logDiagnostic({ area: 'microphone', message: micFailureText(error) });
    flags.starting = false;
    stopTick(s);
    const recorder = s.segmentRecorder;
    if (recorder) {
      recorder.onstop = null;
      if (recorder.state !== 'inactive') {
        try {
          recorder.stop();
        } catch {
          // Already gone.
        }
      }
    }
    const file = await stopArchive(s).catch(() => '');
    if (file !== '') await removeRecordingFile(historyPorts, file);
    try {
      releaseMicrophone(s);
    } catch {
      // Nothing more to release.
    }
    s.phase = 'done';
    if (isCurrent(s)) session = null;
    core.setKeyState('idle');
    hooks.leaveHandsFree();
    core.setBusy(false);
    core.setStatus(`Error: ${micFailureText(error)}`);
  }

  function stopRecording(): void {
    if (!core.isBusy()) return;
    flags.stopRequested = true;
    if (flags.starting) return;
    const s = session;
    if (!s || s.phase !== 'recording') return;
    s.phase = 'stopping';
    halt(s);
    s.discard = flags.discard;
    const recorder = s.segmentRecorder;
    if (recorder && recorder.state !== 'inactive') recorder.stop();
    else if (!recorder) void finishRecording(s, s.segmentChunks);
  }

  async function startRecording(): Promise<void> {
    if (core.isBusy()) return;
    const s: Session = {
      phase: 'starting',
      capture: null,
      stream: null,
      analyser: null,
      segmentRecorder: null,
      segmentChunks: [],
      segmentStartAt: 0,
      quietStart: null,
      tick: null,
      lastWholeSecond: -1,
      archive: null,
      choice: null,
      results: [],
      discard: false,
      paymentRequired: false,
      paymentMessage: '',
      speechToText: () => speechToText(s),
    };
    session = s;
    core.setBusy(true);
    flags.starting = true;
    flags.stopRequested = false;
    flags.discard = false;
    ports.visualizer.reset();
    view.set({ elapsedMs: 0, progress: '', readAlongText: '' });
    readAlong.committed = '';
    readAlong.carry = '';
    readAlong.latest = '';
    readAlong.busy = false;
    readAlong.lastAt = clock.now();
    readAlong.lastChunks = 0;

    ports.placeOverlay().catch((error: unknown) => ports.console.error('Overlay placement failed:', error));
    core.setStatus('Waking mic...');
    hooks.loadActivation().catch(() => undefined);

    try {
      const capture = await openMicrophone();
      s.capture = capture;
      const stream = capture.stream;
      s.stream = stream;
      for (const track of stream.getAudioTracks()) {
        track.addEventListener('ended', () => {
          if (isCurrent(s) && s.phase === 'recording') {
            core.setKeyState('idle');
            stopRecording();
          }
        });
      }
      const context = capture.createAudioContext();
      const analyser = context.createAnalyser();
      analyser.fftSize = 64;
      context.createMediaStreamSource(stream).connect(analyser);
      s.analyser = analyser;
      // A context made without a user gesture may start suspended; the level needs it running.
      if (context.state === 'suspended' && context.resume) context.resume().catch(() => undefined);
      s.segmentChunks = startSegmentRecorder(s, stream);
      startArchive(s, stream);
      flags.recordingStartAt = clock.now();
      flags.starting = false;
      s.phase = 'recording';
      core.setStatus(core.keyState() === 'handsfree' ? 'Hands-free' : 'Listening...');
      if (flags.stopRequested) {
        stopRecording();
        return;
      }
      s.tick = clock.setInterval(() => recordingTick(s), tickMs);
      const style = await readSetting(ports.store, 'visualizer-style');
      if (s.phase === 'recording') {
        ports.visualizer.start(analyser, typeof style === 'string' && style !== '' ? style : undefined);
      }
    } catch (error) {
      if (s.phase === 'starting' || s.phase === 'recording') await failStart(s, error);
    }
  }

  return {
    startRecording,
    stopRecording,
    analyser: () => session?.analyser ?? null,
    readAlong,
  };
}

// The page side of the recording browser test: the dictation controller on the browser's own
// microphone and MediaRecorder, with stand-ins for the shell. It keeps every audio blob handed to
// speech to text and the bytes written to the archive file, and logs when each recorder was told
// to start and to stop. The clock runs on the page's time plus an offset the test moves forward,
// so a segment cut happens within seconds instead of minutes.
import { createDictationController } from '../overlay/dictation';
import { browserMedia, pageClock, type DictationPorts, type RecorderLike } from '../overlay/dictationPorts';
import { memoryStore } from '../shell/testing/memoryStore';

interface RecorderEvent {
  recorder: number;
  timeslice: number;
  what: 'start' | 'stop';
  /** Page time of the call, ms. */
  at: number;
}

const segments: Blob[] = [];
const files = new Map<string, Uint8Array[]>();
const recorderEvents: RecorderEvent[] = [];
const errors: string[] = [];
let offsetMs = 0;
let recorderCount = 0;

const store = memoryStore({ 'has-completed-onboarding': true });

const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
  foreground_app: () => ({ exe: 'editor', title: 'Untitled', hwnd: 1 }),
  modifiers_held: () => false,
  type_text: () => 'type',
  secret_get: (args) => (args.name === 'groq-api-key' ? 'gsk-test' : null),
};

const note = (...args: unknown[]) => errors.push(args.map((a) => (a instanceof Error ? a.message : String(a))).join(' '));

const ports: DictationPorts = {
  invoke: async (name, args = {}) => commands[name]?.(args as Record<string, unknown>) ?? null,
  emit: async () => undefined,
  store,
  files: {
    async writeFile(path, bytes, options) {
      const parts = options?.append ? (files.get(path) ?? []) : [];
      parts.push(bytes.slice());
      files.set(path, parts);
    },
    remove: async () => undefined,
  },
  readClipboardText: async () => '',
  window: { show: async () => undefined, hide: async () => undefined },
  media: {
    ...browserMedia,
    createRecorder(stream, options) {
      const recorder: RecorderLike = browserMedia.createRecorder(stream, options);
      const id = recorderCount++;
      const start = recorder.start.bind(recorder);
      const stop = recorder.stop.bind(recorder);
      let timeslice = 0;
      recorder.start = (ms) => {
        timeslice = ms;
        recorderEvents.push({ recorder: id, timeslice, what: 'start', at: performance.now() });
        start(ms);
      };
      recorder.stop = () => {
        recorderEvents.push({ recorder: id, timeslice, what: 'stop', at: performance.now() });
        stop();
      };
      return recorder;
    },
  },
  clock: { ...pageClock, now: () => performance.now() + offsetMs },
  transcribe: async (audio) => {
    segments.push(audio);
    return `part ${segments.length}`;
  },
  complete: async (request) => request.fallbackText,
  logDiagnostic: async (entry) => {
    note('diagnostic', JSON.stringify(entry));
  },
  language: () => 'en',
  hasFocus: () => false,
  placeOverlay: async () => undefined,
  visualizer: { reset: () => undefined, start: () => undefined, stop: () => undefined },
  console: { error: note, warn: note, info: () => undefined },
};

const controller = createDictationController(ports);

const sampleRate = 48_000;

async function decode(bytes: Uint8Array): Promise<AudioBuffer> {
  const context = new OfflineAudioContext(1, 1, sampleRate);
  return context.decodeAudioData(bytes.slice().buffer);
}

async function describe(bytes: Uint8Array): Promise<{ head: number[]; seconds: number | string; audio: AudioBuffer | null }> {
  const head = Array.from(bytes.subarray(0, 4));
  try {
    const audio = await decode(bytes);
    return { head, seconds: audio.duration, audio };
  } catch (error) {
    return { head, seconds: `decode failed: ${String(error)}`, audio: null };
  }
}

/**
 * Where a segment's audio sits in the archive, in seconds: its loudest 100 ms matched against the
 * archive near the expected place by normalised cross-correlation. Opus is lossy, so the match is
 * close, not exact; its score comes back too.
 */
function locate(segment: Float32Array, archive: Float32Array, expectedAt: number): { at: number; score: number } {
  const window = sampleRate / 10;
  let from = 0;
  let loudest = -1;
  for (let i = 0; i + window <= segment.length; i += window / 4) {
    let energy = 0;
    for (let j = 0; j < window; j++) energy += segment[i + j] * segment[i + j];
    if (energy > loudest) {
      loudest = energy;
      from = i;
    }
  }
  const probe = segment.subarray(from, from + window);
  const probeNorm = Math.sqrt(loudest);
  const centre = Math.round(expectedAt * sampleRate) + from;
  const reach = sampleRate; // one second either way
  let best = { at: 0, score: -1 };
  for (let k = Math.max(0, centre - reach); k <= Math.min(archive.length - window, centre + reach); k++) {
    let dot = 0;
    let energy = 0;
    for (let j = 0; j < window; j++) {
      const a = archive[k + j];
      dot += a * probe[j];
      energy += a * a;
    }
    const score = energy > 0 ? dot / (Math.sqrt(energy) * probeNorm) : 0;
    if (score > best.score) best = { at: (k - from) / sampleRate, score };
  }
  return best;
}

Object.assign(window, {
  recordingTest: {
    press: () => controller.handlePress(),
    release: () => controller.handleRelease(),
    /** Moves the dictation clock forward, as if that much time had passed. */
    jump(ms: number) {
      offsetMs += ms;
    },
    segmentCount: () => segments.length,
    busy: () => controller.isBusy(),
    keyState: () => controller.keyState(),
    status: () => controller.view.get().status,
    async results() {
      const parts = [];
      for (const blob of segments) parts.push(await describe(new Uint8Array(await blob.arrayBuffer())));
      const archives = [];
      for (const [name, written] of files) {
        const whole = new Uint8Array(written.reduce((n, p) => n + p.length, 0));
        let at = 0;
        for (const part of written) {
          whole.set(part, at);
          at += part.length;
        }
        archives.push({ name, writes: written.length, ...(await describe(whole)) });
      }
      // Each segment's place in the one archive, searched near where the earlier ones end.
      const places = [];
      const archiveAudio = archives.length === 1 ? archives[0].audio : null;
      let expected = 0;
      for (const part of parts) {
        if (!archiveAudio || !part.audio) break;
        const place = locate(part.audio.getChannelData(0), archiveAudio.getChannelData(0), expected);
        places.push(place);
        expected = place.at + part.audio.duration;
      }
      const plain = ({ audio: _audio, ...rest }: { audio: AudioBuffer | null }) => rest;
      return {
        segments: parts.map(plain),
        archives: archives.map(plain),
        places,
        recorderEvents,
        errors,
      };
    },
  },
});

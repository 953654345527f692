import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { TranscriptionError } from '../ai/stt';
import { flush, harness, holdAndSpeak, t0, type Harness } from './dictationTesting';

beforeEach(() => {
  vi.useFakeTimers({ now: t0 });
});
afterEach(() => {
  vi.useRealTimers();
});

async function startHolding(h: Harness): Promise<void> {
  void h.controller.handlePress();
  await flush();
}

/** The time of the first cut, in ms after the start, stepping tick by tick; null when none came. */
async function firstCut(h: Harness, until: number, quiet: Array<[from: number, to: number]>): Promise<number | null> {
  for (let at = 100; at <= until; at += 100) {
    // The level the tick at `at` reads.
    h.mic.loud = !quiet.some(([from, to]) => at >= from && at < to);
    await vi.advanceTimersByTimeAsync(100);
    if (h.mic.segments().length > 1) return at;
  }
  return null;
}

describe('segment cuts', () => {
  test.each([
    { name: 'speech without a pause: at 90 s', quiet: [] as Array<[number, number]>, cut: 90_000 },
    { name: 'a pause starting before 45 s: 350 ms of it after 45 s', quiet: [[44_800, 200_000]] as Array<[number, number]>, cut: 45_200 },
    { name: 'a pause long before 45 s and still going: at 45 s', quiet: [[10_000, 200_000]] as Array<[number, number]>, cut: 45_000 },
    { name: 'a pause after 45 s: its 350th ms', quiet: [[46_100, 200_000]] as Array<[number, number]>, cut: 46_500 },
    { name: 'a pause of 300 ms after 45 s is not enough', quiet: [[50_000, 50_300]] as Array<[number, number]>, cut: 90_000 },
    { name: 'a pause before 45 s only: at 90 s', quiet: [[20_000, 21_000]] as Array<[number, number]>, cut: 90_000 },
  ])('$name', async ({ quiet, cut }) => {
    const h = harness();
    await startHolding(h);
    expect(await firstCut(h, 95_000, quiet)).toBe(cut);
  });

  test('the next segment recorder runs before the ending one stops', async () => {
    const h = harness();
    await startHolding(h);
    const first = h.mic.segment();
    let nextWasRecording: boolean | undefined;
    const stop = first.stop.bind(first);
    first.stop = () => {
      nextWasRecording = h.mic.segments()[1]?.state === 'recording';
      stop();
    };
    await vi.advanceTimersByTimeAsync(90_000);
    expect(nextWasRecording).toBe(true);
    expect(h.mic.segments().map((r) => r.timeslice)).toEqual([1000, 1000]);
  });

  test.each([
    { name: 'a cut part under 400 bytes adds the empty result', cutBytes: 399, finalBytes: 1000, transcribed: 1, typed: 'second' },
    { name: 'a final part under 400 bytes adds no result', cutBytes: 1000, finalBytes: 399, transcribed: 1, typed: 'first' },
    { name: 'both parts long enough', cutBytes: 400, finalBytes: 400, transcribed: 2, typed: 'first second' },
  ])('$name', async ({ cutBytes, finalBytes, transcribed, typed }) => {
    const h = harness();
    const texts = cutBytes >= 400 ? ['first', 'second'] : ['second'];
    h.transcribe.mockImplementation(async () => texts.shift() ?? '');
    await startHolding(h);
    h.mic.segment().deliver(cutBytes);
    await vi.advanceTimersByTimeAsync(90_000);
    h.mic.segment().finalBytes = finalBytes;
    h.controller.handleRelease();
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.transcribe).toHaveBeenCalledTimes(transcribed);
    expect(h.callsOf('type_text')[0].args.text).toBe(typed);
  });

  test('segments are sent while recording, in cut order, whatever order their answers come in', async () => {
    const h = harness();
    const answers: Array<(text: string) => void> = [];
    h.transcribe.mockImplementation(() => new Promise((resolve) => answers.push(resolve)));
    await startHolding(h);
    h.mic.segment().deliver(1000);
    await vi.advanceTimersByTimeAsync(90_000);
    expect(h.transcribe).toHaveBeenCalledTimes(1);
    h.mic.segment().finalBytes = 1000;
    h.controller.handleRelease();
    await flush();
    answers[1]('two');
    await flush();
    answers[0]('one');
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.callsOf('type_text')[0].args.text).toBe('one two');
  });
});

describe('archive file', () => {
  test('the first chunk creates "audio-<wall ms>.webm", later chunks append, in order', async () => {
    const h = harness();
    await startHolding(h);
    const archive = h.mic.archive()!;
    expect(archive.timeslice).toBe(5000);
    archive.deliver(700);
    archive.deliver(0);
    archive.deliver(300);
    archive.finalBytes = 50;
    h.mic.segment().finalBytes = 1000;
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.handleRelease();
    await vi.advanceTimersByTimeAsync(2000);
    const name = `audio-${t0}.webm`;
    expect(h.files.writes).toEqual([
      { path: name, size: 700, append: false },
      { path: name, size: 300, append: true },
      { path: name, size: 50, append: true },
    ]);
    const history = h.store.data.get('dictation-history') as Array<Record<string, unknown>>;
    expect(history[0].audioFilename).toBe(name);
  });

  test('a failed later append is only written to the console; the file is kept', async () => {
    const h = harness();
    await startHolding(h);
    h.mic.archive()!.deliver(700);
    await vi.waitFor(() => expect(h.files.writes).toHaveLength(1));
    h.files.failWrites = 1;
    h.mic.archive()!.deliver(300);
    h.mic.archive()!.deliver(200);
    h.mic.segment().finalBytes = 1000;
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.handleRelease();
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.consoleLines).toContain('Failed to save audio file: disk full');
    expect(h.files.writes.map((w) => w.size)).toEqual([700, 200]);
    expect((h.store.data.get('dictation-history') as Array<Record<string, unknown>>)[0].audioFilename).toBe(`audio-${t0}.webm`);
  });

  test('a failed first write ends archiving: no file is named, later chunks are not written', async () => {
    const h = harness();
    await startHolding(h);
    h.files.failWrites = 1;
    h.mic.archive()!.deliver(700);
    h.mic.archive()!.deliver(300);
    h.mic.segment().finalBytes = 1000;
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.handleRelease();
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.files.writes).toEqual([]);
    expect(h.files.removed).toEqual([`audio-${t0}.webm`]);
    const history = h.store.data.get('dictation-history') as Array<Record<string, unknown>>;
    expect(history[0]).not.toHaveProperty('audioFilename');
  });

  test('an archive recorder that cannot start: the dictation goes on without audio', async () => {
    const h = harness();
    h.mic.failStart.add(5000);
    await holdAndSpeak(h, ['hello there']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.logs).toContainEqual({ area: 'recording', message: 'recorder 5000 refused' });
    expect(h.callsOf('type_text')[0].args.text).toBe('hello there');
    expect(h.store.data.get('dictation-history')).toEqual([
      { timestamp: expect.any(Number), text: 'hello there', rawText: 'hello there', finalText: 'hello there' },
    ]);
  });
});

describe('microphone', () => {
  test('a chosen microphone that fails falls back to the default with a console warning', async () => {
    const h = harness({ settings: { microphone: { deviceId: 'usb-1' } } });
    h.mic.failing.add('exact');
    await startHolding(h);
    expect(h.mic.requests).toEqual([
      { audio: { deviceId: { exact: 'usb-1' }, echoCancellation: false } },
      { audio: { echoCancellation: false } },
    ]);
    expect(h.consoleLines[0]).toMatch(/^Chosen microphone unavailable, using the default:/);
    expect(h.controller.view.get().status).toBe('Listening...');
  });

  test('no microphone at all: error status, busy cleared, nothing left over, overlay not hidden', async () => {
    const h = harness();
    h.mic.failing.add('default');
    await startHolding(h);
    expect(h.controller.view.get().status).toBe('Error: Requested device not found');
    expect(h.controller.isBusy()).toBe(false);
    expect(h.controller.keyState()).toBe('idle');
    expect(h.logs).toEqual([{ area: 'microphone', message: 'Requested device not found' }]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.windowCalls).not.toContain('hide');
    expect(h.controller.view.get().status).toBe('Error: Requested device not found');
  });

  test('a segment recorder that cannot start fails the start and releases the microphone', async () => {
    const h = harness();
    h.mic.failStart.add(1000);
    await startHolding(h);
    expect(h.controller.view.get().status).toBe('Error: recorder 1000 refused');
    expect(h.mic.tracks[0].stopped).toBe(true);
    expect(h.mic.contexts[0].closed).toBe(true);
    expect(h.controller.isBusy()).toBe(false);
  });

  test('a microphone that goes away ends the recording like a stop, and it is processed', async () => {
    const h = harness();
    h.transcribe.mockResolvedValue('before the cable came out');
    await startHolding(h);
    h.mic.segment().finalBytes = 1000;
    await vi.advanceTimersByTimeAsync(3000);
    h.mic.tracks[0].end();
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.controller.keyState()).toBe('idle');
    expect(h.callsOf('type_text')[0].args.text).toBe('before the cable came out');
    expect(h.emitted).toContainEqual({ name: 'recording-state', payload: { state: 'idle' } });
    expect(h.mic.tracks[0].stopped).toBe(true);
  });

  test.each<[string, (h: Harness) => Promise<void>]>([
    ['typed', (h) => holdAndSpeak(h, ['hello there'])],
    ['too short to type', (h) => holdAndSpeak(h, ['a'])],
    [
      'with nothing said',
      async (h) => {
        await startHolding(h);
        h.mic.segment().finalBytes = 100;
        await vi.advanceTimersByTimeAsync(1000);
        h.controller.handleRelease();
      },
    ],
    [
      'discarded in hands-free',
      async (h) => {
        await startHolding(h);
        await vi.advanceTimersByTimeAsync(300);
        h.controller.handleRelease();
        await h.controller.handleFeatureHotkey('cancel');
      },
    ],
    [
      'whose recorder cannot start',
      async (h) => {
        h.mic.failStart.add(1000);
        await startHolding(h);
      },
    ],
  ])('a recording %s releases its microphone, once', async (_name, record) => {
    const h = harness();
    await record(h);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.mic.captures.map((c) => c.releases)).toEqual([1]);
    expect(h.mic.contexts.map((c) => c.closed)).toEqual([true]);
  });

  test('each of several dictations releases its microphone before the next opens one', async () => {
    const h = harness();
    const open: number[] = [];
    for (const text of ['one', 'two', 'three']) {
      await holdAndSpeak(h, [text]);
      await vi.advanceTimersByTimeAsync(2000);
      open.push(h.mic.captures.filter((c) => c.releases === 0).length);
    }
    expect(h.callsOf('type_text').map((c) => c.args.text)).toEqual(['one', 'two', 'three']);
    expect(open).toEqual([0, 0, 0]);
    expect(h.mic.captures.map((c) => c.releases)).toEqual([1, 1, 1]);
  });

  test('the level drawing starts with the stored style and stops at the stop', async () => {
    const h = harness({ settings: { 'visualizer-style': 'bars' } });
    await holdAndSpeak(h, ['hello there']);
    expect(h.visualizer).toEqual(['reset', 'start:bars', 'stop']);
  });
});

describe('read-along preview in hands-free', () => {
  test('no preview before 2.5 s or with fewer than two chunks; a preview that returns after a cut is dropped', async () => {
    const h = harness({ settings: { 'live-preview': true } });
    await h.controller.loadActivation();
    const previews: Array<(text: string) => void> = [];
    h.transcribe.mockImplementation(() => new Promise((resolve) => previews.push(resolve)));
    await startHolding(h);
    await vi.advanceTimersByTimeAsync(300);
    h.controller.handleRelease(); // tap: hands-free
    h.mic.segment().deliver(500);
    await vi.advanceTimersByTimeAsync(2500);
    expect(h.transcribe).not.toHaveBeenCalled();
    h.mic.segment().deliver(500);
    await vi.advanceTimersByTimeAsync(100);
    expect(h.transcribe).toHaveBeenCalledTimes(1);
    previews[0]('so far so good');
    await flush();
    expect(h.controller.view.get().readAlongText).toBe('so far so good');

    h.mic.segment().deliver(500);
    await vi.advanceTimersByTimeAsync(2500);
    expect(h.transcribe).toHaveBeenCalledTimes(2);
    // The segment is cut (90 s) before the second preview answers.
    await vi.advanceTimersByTimeAsync(90_000 - 5400);
    expect(h.mic.segments()).toHaveLength(2);
    previews[1]('late preview');
    await flush();
    expect(h.controller.view.get().readAlongText).not.toContain('late preview');
  });

  test('no preview when the gateway transcribes', async () => {
    const h = harness({ settings: { 'live-preview': true, 'selected-provider': 'sottovox' }, keys: { sottovox: 'sv-key' } });
    await h.controller.loadActivation();
    await startHolding(h);
    await vi.advanceTimersByTimeAsync(300);
    h.controller.handleRelease();
    for (let i = 0; i < 5; i++) h.mic.segment().deliver(500);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.transcribe).not.toHaveBeenCalled();
  });
});

describe('transcription attempts', () => {
  const network = () => new TypeError('Failed to fetch');
  const status = (code: number, message = `Speech recognition error ${code}`) => new TranscriptionError(message, code);

  test.each([
    { name: 'two failures, then success', failures: [network(), network()], calls: 3, waits: [800, 1600], text: 'recovered', log: null },
    { name: 'three network failures', failures: [network(), network(), network()], calls: 3, waits: [800, 1600], text: null, log: { status: undefined, message: 'Failed to fetch' } },
    { name: '402 on the first attempt', failures: [status(402, 'Out of credit')], calls: 1, waits: [], text: null, log: { status: 402, message: 'Out of credit' } },
    { name: '500, then 402', failures: [status(500), status(402, 'Out of credit')], calls: 2, waits: [800], text: null, log: { status: 402, message: 'Out of credit' } },
  ])('$name', async ({ failures, calls, waits, text, log }) => {
    const h = harness();
    const times: number[] = [];
    const queue = [...failures];
    h.transcribe.mockImplementation(async () => {
      times.push(Date.now());
      const failure = queue.shift();
      if (failure) throw failure;
      return 'recovered';
    });
    void h.controller.handlePress();
    await flush();
    h.mic.segment().finalBytes = 1000;
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.handleRelease();
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.transcribe).toHaveBeenCalledTimes(calls);
    expect(times.slice(1).map((t, i) => t - times[i])).toEqual(waits);
    const stt = h.logs.filter((l) => l.area === 'stt');
    if (log === null) expect(stt).toEqual([]);
    else expect(stt).toEqual([{ area: 'stt', provider: 'groq', ...log }]);
    if (text !== null) expect(h.callsOf('type_text')[0].args.text).toBe(text);
    else expect(h.callsOf('type_text')).toEqual([]);
  });

  test('a transcript that only echoes the dictionary counts as nothing', async () => {
    const h = harness({ settings: { 'personal-dictionary': [{ id: '1', incorrect: 'sotovox', correct: 'Sottovox' }] } });
    await holdAndSpeak(h, ['Sottovox.']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.transcribe.mock.calls[0][3]).toBe('Sottovox.');
    expect(h.callsOf('type_text')).toEqual([]);
    expect(h.controller.isBusy()).toBe(false);
  });
});

describe('speech-to-text provider order', () => {
  test.each<{ selected: string | undefined; keys: Record<string, string>; provider: string | null }>([
    { selected: undefined, keys: { groq: 'g', openai: 'o', sottovox: 's', openrouter: 'r' }, provider: 'groq' },
    { selected: 'openai', keys: { groq: 'g', openai: 'o' }, provider: 'groq' },
    { selected: 'anthropic', keys: { openai: 'o', anthropic: 'a', gemini: 'm' }, provider: 'openai' },
    { selected: 'sottovox', keys: { groq: 'g', sottovox: 's' }, provider: 'sottovox' },
    { selected: 'groq', keys: { sottovox: 's', openrouter: 'r' }, provider: 'sottovox' },
    { selected: '', keys: { openrouter: 'r' }, provider: 'openrouter' },
    { selected: 'gemini', keys: { anthropic: 'a', gemini: 'm' }, provider: null },
  ])('selected $selected with keys of $keys: $provider', async ({ selected, keys, provider }) => {
    const settings: Record<string, unknown> = selected === undefined ? {} : { 'selected-provider': selected };
    const h = harness({ settings, keys });
    await holdAndSpeak(h, ['hello there']);
    await vi.advanceTimersByTimeAsync(2000);
    if (provider === null) {
      expect(h.transcribe).not.toHaveBeenCalled();
      expect(h.controller.view.get().status).toBe('No API Key found! Open Settings.');
      expect(h.logs).toEqual([]);
    } else {
      expect(h.transcribe.mock.calls[0].slice(1, 3)).toEqual([keys[provider], provider]);
    }
  });

  test('the choice is looked up once per recording and shared by its segments', async () => {
    const h = harness();
    await holdAndSpeak(h, ['one', 'two', 'three']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.callsOf('secret_get').filter((c) => c.args.name === 'groq-api-key').length).toBe(2);
  });
});

describe('one recording at a time', () => {
  test('late work of a discarded recording does not reach the next one', async () => {
    const h = harness();
    let rejectLate: (reason: unknown) => void = () => undefined;
    h.transcribe.mockImplementationOnce(() => new Promise((_, reject) => (rejectLate = reject)));
    await startHolding(h);
    await vi.advanceTimersByTimeAsync(300);
    h.controller.handleRelease(); // tap: hands-free
    h.mic.segment().deliver(1000);
    await vi.advanceTimersByTimeAsync(90_000);
    expect(h.transcribe).toHaveBeenCalledTimes(1);
    void h.controller.handleFeatureHotkey('cancel');
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.controller.isBusy()).toBe(false);

    const statuses: string[] = [];
    h.controller.view.subscribe(() => statuses.push(h.controller.view.get().status));
    await holdAndSpeak(h, ['fresh text']);
    rejectLate(new TranscriptionError('Out of credit', 402));
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.callsOf('type_text')[0].args.text).toBe('fresh text');
    expect(statuses.some((s) => s.includes('Out of credit'))).toBe(false);
    expect(h.controller.view.get().status).toBe('Ready...');
  });
});

import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { TranscriptionError } from '../ai/stt';
import type { AnswersPort } from './dictationPorts';
import { flush, harness, holdAndSpeak, t0, type Harness, type HarnessOptions } from './dictationTesting';
import { paymentNotice } from './pipeline';

beforeEach(() => {
  vi.useFakeTimers({ now: t0 });
});
afterEach(() => {
  vi.useRealTimers();
});

const file = `audio-${t0}.webm`;

interface Moment {
  at: number;
  status: string;
  busy: boolean;
}

function timeline(h: Harness): Moment[] {
  const moments: Moment[] = [];
  h.controller.view.subscribe(() => {
    const { status, busy } = h.controller.view.get();
    const last = moments[moments.length - 1];
    if (!last || last.status !== status || last.busy !== busy) moments.push({ at: Date.now(), status, busy });
  });
  return moments;
}

/** How long the text stood before the busy flag cleared (the notice's time), or null if never shown. */
function shownFor(moments: Moment[], text: string): number | null {
  const shown = moments.findIndex((m) => m.status === text);
  if (shown < 0) return null;
  const cleared = moments.slice(shown).find((m) => !m.busy);
  return cleared ? cleared.at - moments[shown].at : null;
}

async function speakWithFile(h: Harness, parts: ReadonlyArray<string | Error>): Promise<void> {
  const press = h.controller.handlePress.bind(h.controller);
  // The archive writes its first chunk right after the microphone opened.
  h.controller.handlePress = async () => {
    await press();
    h.mic.archive()?.deliver(800);
  };
  await holdAndSpeak(h, parts);
  await vi.advanceTimersByTimeAsync(15_000);
}

function history(h: Harness): Array<Record<string, unknown>> | undefined {
  return h.store.data.get('dictation-history') as Array<Record<string, unknown>> | undefined;
}

const failing = () => new TypeError('Failed to fetch');
const paying = (message: string) => new TranscriptionError(message, 402);

describe('endings of a dictation: notice, time, history and recording file', () => {
  test.each<{
    name: string;
    options?: HarnessOptions;
    parts: Array<string | Error>;
    prepare?: (h: Harness) => void;
    notice: string;
    ms: number;
    entry: Record<string, unknown> | null;
    removed: boolean;
  }>([
    {
      name: 'no speech-to-text key',
      options: { keys: {} },
      parts: ['hello there'],
      notice: 'No API Key found! Open Settings.',
      ms: 3500,
      entry: null,
      removed: true,
    },
    {
      name: 'every segment failed',
      parts: [failing(), failing()],
      notice: 'Transcription failed. The audio is saved in History.',
      ms: 6000,
      entry: { text: '', rawText: '', finalText: '', audioFilename: file },
      removed: false,
    },
    {
      name: 'every segment failed, history off',
      options: { settings: { 'history-limit': 0 } },
      parts: [failing()],
      notice: 'Transcription failed. History is off, so the recording was not kept.',
      ms: 6000,
      entry: null,
      removed: true,
    },
    {
      name: 'every segment failed, history not saved',
      parts: [failing()],
      prepare: (h) => h.store.failing.add('set:dictation-history'),
      notice: 'Transcription failed, and the recording could not be saved.',
      ms: 6000,
      entry: null,
      removed: false,
    },
    {
      name: 'every segment met 402 with a message of its own',
      parts: [paying('Out of credit.  Top up\nyour account')],
      notice: 'Out of credit. Top up your account · The audio is in History.',
      ms: 6000,
      entry: { text: '', rawText: '', finalText: '', audioFilename: file },
      removed: false,
    },
    {
      name: '402 without a message of its own',
      parts: [paying('Speech recognition error 402')],
      notice: 'The speech-to-text provider asks for payment (HTTP 402). · The audio is in History.',
      ms: 6000,
      entry: { text: '', rawText: '', finalText: '', audioFilename: file },
      removed: false,
    },
    {
      name: '402 with history off still shows the provider\'s reason, without the history tail',
      options: { settings: { 'history-limit': 0 } },
      parts: [paying('Out of credit')],
      notice: 'Out of credit',
      ms: 6000,
      entry: null,
      removed: true,
    },
    {
      name: '402 whose history entry could not be saved still shows the provider\'s reason',
      parts: [paying('Speech recognition error 402')],
      prepare: (h) => h.store.failing.add('set:dictation-history'),
      notice: 'The speech-to-text provider asks for payment (HTTP 402).',
      ms: 6000,
      entry: null,
      removed: false,
    },
    {
      name: 'some parts failed and the rest is too short: the audio is kept',
      parts: ['a', failing()],
      notice: 'Transcription failed. The audio is saved in History.',
      ms: 6000,
      entry: { text: '', rawText: '', finalText: '', audioFilename: file },
      removed: false,
    },
    {
      name: 'some parts failed and the rest is a voice toggle: the audio is kept, nothing toggled',
      options: { settings: { 'voice-toggles': { toggle_emojis: 'emojis' } } },
      parts: [failing(), 'Emojis!'],
      notice: 'Transcription failed. The audio is saved in History.',
      ms: 6000,
      entry: { text: '', rawText: '', finalText: '', audioFilename: file },
      removed: false,
    },
    {
      name: 'text inserted with a failed part',
      parts: ['first part', failing()],
      notice: 'Some parts could not be transcribed. The full audio is in History.',
      ms: 6000,
      entry: { text: 'first part', rawText: 'first part', finalText: 'first part', audioFilename: file },
      removed: false,
    },
    {
      name: 'text inserted with a failed part, history off',
      options: { settings: { 'history-limit': 0 } },
      parts: ['first part', failing()],
      notice: 'Some parts could not be transcribed. History is off, so the recording was not kept.',
      ms: 6000,
      entry: null,
      removed: true,
    },
    {
      name: 'text inserted with a failed 402 part',
      parts: ['first part', paying('Out of credit')],
      notice: 'Out of credit · The audio is in History.',
      ms: 6000,
      entry: { text: 'first part', rawText: 'first part', finalText: 'first part', audioFilename: file },
      removed: false,
    },
    {
      name: 'text inserted with a failed 402 part, history off: the reason without the history tail',
      options: { settings: { 'history-limit': 0 } },
      parts: ['first part', paying('Out of credit')],
      notice: 'Out of credit',
      ms: 6000,
      entry: null,
      removed: true,
    },
    {
      name: 'a question with a failed 402 part, history off, says where its recording went',
      options: { settings: { 'history-limit': 0 } },
      parts: ['Sottovox what time is it', paying('Out of credit')],
      notice: 'Some parts could not be transcribed. History is off, so the recording was not kept.',
      ms: 6000,
      entry: null,
      removed: true,
    },
    {
      name: 'a question with a failed part is kept, not asked',
      parts: ['Sottovox what time is it', failing()],
      notice: 'Some parts could not be transcribed. The full audio is in History.',
      ms: 6000,
      entry: { text: '', rawText: 'Sottovox what time is it', finalText: '', audioFilename: file },
      removed: false,
    },
    {
      name: 'a question with a failed part, history off',
      options: { settings: { 'history-limit': 0 } },
      parts: ['Sottovox what time is it', failing()],
      notice: 'Some parts could not be transcribed. History is off, so the recording was not kept.',
      ms: 6000,
      entry: null,
      removed: true,
    },
    {
      name: 'a question with a failed part, history not saved',
      parts: ['Sottovox what time is it', failing()],
      prepare: (h) => h.store.failing.add('set:dictation-history'),
      notice: 'Some parts could not be transcribed, and the recording could not be saved.',
      ms: 6000,
      entry: null,
      removed: false,
    },
    {
      name: 'the window in front is gone',
      parts: ['hello there'],
      prepare: (h) => h.commands.set('type_text', () => 'clipboard'),
      notice: 'The window you started in is gone. The text is on the clipboard (Ctrl+V).',
      ms: 6000,
      entry: { text: 'hello there', rawText: 'hello there', finalText: 'hello there', audioFilename: file },
      removed: false,
    },
    {
      name: 'type_text fails after the entry was written',
      parts: ['hello there'],
      prepare: (h) =>
        h.commands.set('type_text', () => {
          throw 'Input simulator unavailable';
        }),
      notice: 'Error: Input simulator unavailable',
      ms: 4000,
      entry: { text: 'hello there', rawText: 'hello there', finalText: 'hello there', audioFilename: file },
      removed: false,
    },
    {
      name: 'a failure before the entry was written',
      parts: ['hello there'],
      prepare: (h) => h.store.failing.add('get:question-mode'),
      notice: 'Error: store get failed',
      ms: 4000,
      entry: null,
      removed: true,
    },
  ])('$name', async ({ options, parts, prepare, notice, ms, entry, removed }) => {
    const h = harness(options);
    prepare?.(h);
    const moments = timeline(h);
    await speakWithFile(h, parts);
    expect(shownFor(moments, notice)).toBe(ms);
    expect(h.controller.view.get().status).toBe('Ready...');
    const list = history(h);
    if (entry === null) expect(list ?? []).toEqual([]);
    else expect(list).toEqual([{ timestamp: expect.any(Number), ...entry }]);
    expect(h.files.removed.includes(file)).toBe(removed);
    // The notice was visible: the last show came after the last hide before the notice ended.
    expect(h.windowCalls.lastIndexOf('hide')).toBeGreaterThan(h.windowCalls.lastIndexOf('show'));
  });

  test('a notice after type_text is shown on a visible window', async () => {
    const h = harness();
    h.commands.set('type_text', () => {
      throw 'Input simulator unavailable';
    });
    const seen: string[] = [];
    h.controller.view.subscribe(() => {
      const { status } = h.controller.view.get();
      if (status.startsWith('Error:')) seen.push(h.windowCalls[h.windowCalls.length - 1]);
    });
    await speakWithFile(h, ['hello there']);
    expect(seen[0]).toBe('show');
    expect(h.logs).toContainEqual({ area: 'dictation', message: 'Input simulator unavailable' });
  });

  test('the clipboard notice in German', async () => {
    const h = harness();
    h.language.current = 'de';
    h.commands.set('type_text', () => 'clipboard');
    const moments = timeline(h);
    await speakWithFile(h, ['hallo zusammen']);
    expect(shownFor(moments, 'Das Startfenster ist nicht mehr da. Der Text liegt in der Zwischenablage (Strg+V).')).toBe(6000);
  });

  test('discarded: "Discarded" for 900 ms, the file removed, no entry', async () => {
    const h = harness();
    const moments = timeline(h);
    void h.controller.handlePress();
    await flush();
    h.mic.archive()!.deliver(800);
    await vi.advanceTimersByTimeAsync(300);
    h.controller.handleRelease();
    h.mic.segment().finalBytes = 5000;
    await vi.advanceTimersByTimeAsync(1000);
    void h.controller.handleFeatureHotkey('cancel');
    await vi.advanceTimersByTimeAsync(2000);
    expect(shownFor(moments, 'Discarded')).toBe(900);
    expect(h.files.removed).toEqual([file]);
    expect(history(h)).toBeUndefined();
    expect(h.transcribe).not.toHaveBeenCalled();
  });

  test('a single character: "Processing..." stays 1 s, then hidden and ready; the file removed', async () => {
    const h = harness();
    const moments = timeline(h);
    await speakWithFile(h, ['A']);
    expect(shownFor(moments, 'Processing...')).toBe(1000);
    expect(history(h)).toBeUndefined();
    expect(h.files.removed).toEqual([file]);
    expect(h.callsOf('type_text')).toEqual([]);
    expect(h.windowCalls[h.windowCalls.length - 1]).toBe('hide');
  });

  test('two characters go on to clean-up', async () => {
    const h = harness();
    await speakWithFile(h, ['OK']);
    expect(h.callsOf('type_text')[0].args.text).toBe('OK');
  });

  test('no segment at all: ready at once, hidden 500 ms later', async () => {
    const h = harness();
    void h.controller.handlePress();
    await flush();
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.handleRelease();
    await flush();
    expect(h.controller.isBusy()).toBe(false);
    expect(h.controller.view.get().status).toBe('Ready...');
    await vi.advanceTimersByTimeAsync(499);
    expect(h.windowCalls).not.toContain('hide');
    await vi.advanceTimersByTimeAsync(1);
    expect(h.windowCalls).toContain('hide');
  });

  test('no segment at all: a dictation started within the 500 ms is not hidden', async () => {
    const h = harness();
    void h.controller.handlePress();
    await flush();
    await vi.advanceTimersByTimeAsync(1000);
    h.controller.handleRelease();
    await vi.advanceTimersByTimeAsync(200);
    void h.controller.handlePress();
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.windowCalls).not.toContain('hide');
    expect(h.controller.keyState()).toBe('holding');
  });
});

describe('normal insertion', () => {
  test('clean-up, entry, "Inserting...", 200 ms, hide, 300 ms, type_text, "dictation-finished", ready', async () => {
    const h = harness();
    h.complete.mockImplementation(async () => 'Hello there.');
    const order: string[] = [];
    let lastStatus = h.controller.view.get().status;
    h.controller.view.subscribe(() => {
      const { status } = h.controller.view.get();
      if (status !== lastStatus) order.push(`status ${status}`);
      lastStatus = status;
    });
    const hide = h.ports.window.hide;
    h.ports.window.hide = async () => {
      order.push(`hide +${Date.now() - insertingAt}`);
      return hide();
    };
    const typeText = h.commands.get('type_text')!;
    h.commands.set('type_text', (args) => {
      order.push(`type_text +${Date.now() - insertingAt}`);
      return typeText(args);
    });
    let insertingAt = 0;
    h.controller.view.subscribe(() => {
      if (h.controller.view.get().status === 'Inserting...' && insertingAt === 0) insertingAt = Date.now();
    });
    await holdAndSpeak(h, ['hello there']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(order).toEqual([
      'status Waking mic...',
      'status Listening...',
      'status Processing...',
      'status Refining thought...',
      'status Inserting...',
      'hide +200',
      'type_text +500',
      'status Ready...',
    ]);
    expect(h.emitted).toContainEqual({ name: 'dictation-finished', payload: { text: 'Hello there.' } });
    expect(h.controller.isBusy()).toBe(false);
    expect(h.complete.mock.calls[0][0]).toMatchObject({
      provider: 'groq',
      apiKey: 'gsk-test',
      prompt: '<transcript>\nhello there\n</transcript>',
      fallbackText: 'hello there',
      temperature: 0,
    });
  });

  test.each<{ name: string; settings: Record<string, unknown>; app?: { exe: string; title: string; hwnd: number }; args: Record<string, unknown> }>([
    {
      name: 'defaults: the captured window, no Enter, no soft newlines',
      settings: {},
      args: { pressEnterAtEnd: false, method: 'auto', softNewlines: false, targetWindow: 4242 },
    },
    {
      name: 'insert target "front": no target window though one was captured',
      settings: { 'insert-target': 'front' },
      args: { pressEnterAtEnd: false, method: 'auto', softNewlines: false, targetWindow: null },
    },
    {
      name: 'auto_enter on: Enter and soft newlines',
      settings: { 'ai-filters': { preset: 'custom', custom: { auto_enter: true } }, 'insert-method': 'paste' },
      args: { pressEnterAtEnd: true, method: 'paste', softNewlines: true, targetWindow: 4242 },
    },
    {
      name: 'a chat application: soft newlines without Enter',
      settings: {},
      app: { exe: 'slack.exe', title: 'general', hwnd: 9 },
      args: { pressEnterAtEnd: false, method: 'auto', softNewlines: true, targetWindow: 9 },
    },
    {
      name: 'an AI application: soft newlines',
      settings: {},
      app: { exe: 'chrome.exe', title: 'ChatGPT - Google Chrome', hwnd: 11 },
      args: { pressEnterAtEnd: false, method: 'auto', softNewlines: true, targetWindow: 11 },
    },
    {
      name: 'a chat application with auto-style off is no chat',
      settings: { 'auto-style': false },
      app: { exe: 'slack.exe', title: 'general', hwnd: 9 },
      args: { pressEnterAtEnd: false, method: 'auto', softNewlines: false, targetWindow: 9 },
    },
    {
      name: 'no window captured: null',
      settings: {},
      app: { exe: '', title: '', hwnd: 0 },
      args: { pressEnterAtEnd: false, method: 'auto', softNewlines: false, targetWindow: null },
    },
  ])('type_text arguments: $name', async ({ settings, app, args }) => {
    const h = harness({ settings });
    if (app) h.commands.set('foreground_app', () => app);
    await holdAndSpeak(h, ['hello there']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.callsOf('type_text')).toEqual([{ name: 'type_text', args: { text: 'hello there', ...args } }]);
  });

  test('snippets are expanded after clean-up and the entry keeps the raw transcript', async () => {
    const h = harness({ settings: { 'voice-snippets': [{ id: '1', trigger: 'my address', content: '1 Main St' }] } });
    h.complete.mockImplementation(async () => 'Send it to my address.');
    await holdAndSpeak(h, ['send it to my address']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.callsOf('type_text')[0].args.text).toBe('Send it to 1 Main St.');
    expect(history(h)![0]).toMatchObject({ text: 'Send it to 1 Main St.', rawText: 'send it to my address' });
  });

  test('a long transcript is cleaned in groups of at most 5000 characters, one after another, with progress', async () => {
    const h = harness();
    const parts = [2400, 2400, 2400, 2400, 2400].map((n, i) => String.fromCharCode(97 + i).repeat(n));
    const progress: string[] = [];
    h.controller.view.subscribe(() => {
      const p = h.controller.view.get().progress;
      if (progress[progress.length - 1] !== p) progress.push(p);
    });
    let inFlight = 0;
    let most = 0;
    h.complete.mockImplementation(async (r) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      await new Promise((resolve) => setTimeout(resolve, 10));
      inFlight -= 1;
      return r.fallbackText.toUpperCase();
    });
    await holdAndSpeak(h, parts);
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.complete.mock.calls.map((c) => c[0].fallbackText.length)).toEqual([4801, 4801, 2400]);
    expect(most).toBe(1);
    expect(progress).toEqual(['', '1/3', '2/3', '3/3', '']);
    expect(h.callsOf('type_text')[0].args.text).toBe(
      [parts[0] + ' ' + parts[1], parts[2] + ' ' + parts[3], parts[4]].map((p) => p.toUpperCase()).join('\n\n'),
    );
  });

  test('a single segment over 5000 characters is sent whole', async () => {
    const h = harness();
    const long = 'x'.repeat(6000);
    await holdAndSpeak(h, [long]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.complete.mock.calls.map((c) => c[0].fallbackText.length)).toEqual([6000]);
  });
});

describe('voice toggles', () => {
  test.each<{ name: string; toggles: Record<string, string>; spoken: string; toggled: boolean | 'fillers' }>([
    { name: 'a stored phrase with a capital and a full stop matches', toggles: { toggle_grammar: 'Grammar Check.' }, spoken: 'grammar check', toggled: true },
    { name: 'the same phrase under an unknown key is ignored', toggles: { toggle_live: 'Grammar Check.' }, spoken: 'grammar check', toggled: false },
    { name: 'an empty phrase never matches', toggles: { toggle_grammar: '  ', toggle_fillers: 'grammar check' }, spoken: 'grammar check', toggled: 'fillers' },
  ])('$name', async ({ toggles, spoken, toggled }) => {
    const h = harness({ settings: { 'voice-toggles': toggles } });
    const moments = timeline(h);
    await speakWithFile(h, [spoken]);
    if (toggled) {
      const flipped = toggled === 'fillers' ? { remove_fillers: false, fix_grammar: true } : { fix_grammar: false };
      expect(h.store.data.get('ai-filters')).toMatchObject({ preset: 'custom', custom: flipped });
      // The busy flag was cleared before the toggle, so the notice hides by itself after 1.8 s.
      const label = toggled === 'fillers' ? 'Remove fillers: off' : 'Fix grammar: off';
      const shown = moments.findIndex((m) => m.status === label);
      const ready = moments.slice(shown).find((m) => m.status === 'Ready...');
      expect(ready!.at - moments[shown].at).toBe(1800);
      expect(h.callsOf('type_text')).toEqual([]);
      expect(history(h)).toBeUndefined();
      expect(h.files.removed).toEqual([file]);
      const custom = {
        remove_fillers: toggled !== 'fillers',
        fix_grammar: toggled === 'fillers',
        preserve_code: false,
        add_emojis: false,
        bullet_points: false,
        use_clipboard: false,
        auto_enter: false,
      };
      expect(h.emitted.filter((e) => e.name === 'filters-changed')).toEqual([
        { name: 'filters-changed', payload: { value: { preset: 'custom', custom } } },
      ]);
    } else {
      expect(h.store.data.get('ai-filters')).toBeUndefined();
      expect(h.callsOf('type_text')).toHaveLength(1);
    }
  });
});

describe('questions', () => {
  test('a spoken question goes to askQuestion with the file and the raw transcript, and nothing is typed', async () => {
    const asked: unknown[][] = [];
    let clearBusy = () => undefined as void;
    const h = harness({
      answers: (overlay): AnswersPort => {
        clearBusy = () => overlay.setBusy(false);
        return {
          isPanelOpen: () => false,
          collapseAnswerPanel: async () => undefined,
          askQuestion: async (_store, question, f, raw, settings) => {
            asked.push([question, f, raw, settings.keywords]);
            clearBusy();
          },
        };
      },
    });
    await speakWithFile(h, ['Sottovox, what is the capital of France?']);
    expect(asked).toEqual([['what is the capital of France?', file, 'Sottovox, what is the capital of France?', 'Sottovox']]);
    expect(h.callsOf('type_text')).toEqual([]);
    expect(h.files.removed).toEqual([]);
    expect(h.controller.isBusy()).toBe(false);
  });

  test('the stand-in question flow keeps the question in the history with its text', async () => {
    const h = harness();
    await speakWithFile(h, ['Sottovox, what is the capital of France?']);
    expect(history(h)).toEqual([
      {
        timestamp: expect.any(Number),
        text: 'Sottovox, what is the capital of France?',
        rawText: 'Sottovox, what is the capital of France?',
        finalText: 'Sottovox, what is the capital of France?',
        audioFilename: file,
      },
    ]);
    expect(h.controller.isBusy()).toBe(false);
  });
});

describe('clipboard assistant', () => {
  const on = { 'ai-filters': { preset: 'custom', custom: { use_clipboard: true } } };

  test('a trigger word with clipboard text: the instruction works on the clipboard', async () => {
    const h = harness({ settings: on });
    h.ports.readClipboardText = async () => 'Dear Bob, thanks.';
    h.complete.mockImplementation(async () => '<result>Lieber Bob, danke.</result>');
    const statuses: string[] = [];
    h.controller.view.subscribe(() => statuses.push(h.controller.view.get().status));
    await holdAndSpeak(h, ['Clipboard translate this to German']);
    await vi.advanceTimersByTimeAsync(2000);
    const request = h.complete.mock.calls[0][0];
    expect(request.temperature).toBe(0.2);
    expect(request.prompt).toContain('<clipboard>\nDear Bob, thanks.\n</clipboard>');
    expect(request.prompt).toContain('<instruction>\ntranslate this to German\n</instruction>');
    expect(request.fallbackText).toBe('Clipboard translate this to German');
    expect(statuses).toContain('Working on the clipboard...');
    expect(h.callsOf('type_text')[0].args.text).toBe('Lieber Bob, danke.');
  });

  test.each([
    { name: 'an empty clipboard', read: async () => '   ' },
    { name: 'a clipboard that cannot be read', read: async () => Promise.reject(new Error('no clipboard')) },
  ])('$name: cleaned up normally, the trigger word stays', async ({ read }) => {
    const h = harness({ settings: on });
    h.ports.readClipboardText = read;
    await holdAndSpeak(h, ['Clipboard translate this']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.complete.mock.calls[0][0]).toMatchObject({ prompt: '<transcript>\nClipboard translate this\n</transcript>', temperature: 0 });
  });

  test('switched off: the clipboard is not read', async () => {
    const h = harness();
    const read = vi.fn(async () => 'secret');
    h.ports.readClipboardText = read;
    await holdAndSpeak(h, ['Clipboard translate this']);
    await vi.advanceTimersByTimeAsync(2000);
    expect(read).not.toHaveBeenCalled();
  });
});

describe('payment notice', () => {
  test.each([
    { message: 'Out of credit', language: 'en' as const, notice: 'Out of credit · The audio is in History.' },
    { message: 'Out of credit', language: 'de' as const, notice: 'Out of credit · Das Audio liegt im Verlauf.' },
    { message: 'x'.repeat(140), language: 'en' as const, notice: `${'x'.repeat(140)} · The audio is in History.` },
    { message: 'x'.repeat(200), language: 'en' as const, notice: `${'x'.repeat(137)}… · The audio is in History.` },
    { message: '  ', language: 'en' as const, notice: 'The speech-to-text provider asks for payment (HTTP 402). · The audio is in History.' },
    { message: 'Speech recognition error 402', language: 'de' as const, notice: 'Der Spracherkennungs-Anbieter verlangt eine Zahlung (HTTP 402). · Das Audio liegt im Verlauf.' },
  ])('$message ($language)', ({ message, language, notice }) => {
    expect(paymentNotice(message, language)).toBe(notice);
  });

  test.each([
    { language: 'en' as const, notice: 'Out of credit' },
    { language: 'de' as const, notice: 'Out of credit' },
  ])('without the audio in the history: the reason alone ($language)', ({ language, notice }) => {
    expect(paymentNotice(' Out of\tcredit ', language, false)).toBe(notice);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AnswerRequest, WebAnswer } from '../ai/webAnswers';
import type { StoreHandle } from '../shell/store';
import { memoryStore } from '../shell/testing/memoryStore';
import type { AnswerRecord } from './answerRecords';
import {
  answerTimeLimitMs,
  createQuestionFlow,
  type HistorySaveResult,
  type QuestionFlowPorts,
} from './questionFlow';
import { normalizeQuestionMode, type QuestionModeSettings } from './questionSettings';
import { translateUiText } from '../shell/translations';

const ASKED_AT = 1_767_000_000_000;
const FILE = 'audio-1767000000000.webm';
const sources = [{ url: 'https://a.example/x', title: 'A <b>page</b>' }];

interface Options {
  stored?: Record<string, unknown>;
  key?: string;
  failing?: string[];
  answer?: () => Promise<WebAnswer>;
  history?: () => Promise<HistorySaveResult>;
  busy?: boolean;
}

function setup(options: Options = {}) {
  const calls: string[] = [];
  const failing = new Set(options.failing ?? []);
  // The stored settings are given and read back as stored, {value: X}; their writes join the calls.
  const memory = memoryStore(
    Object.fromEntries(Object.entries(options.stored ?? {}).map(([key, stored]) => [key, (stored as { value: unknown }).value])),
  );
  const store: StoreHandle = {
    ...memory,
    set: async (key, value) => {
      calls.push(`set ${key}`);
      await memory.set(key, value);
    },
    save: async () => {
      calls.push('save');
      await memory.save();
    },
  };
  const data = {
    get: (key: string) => (memory.data.has(key) ? { value: memory.data.get(key) } : undefined),
    has: (key: string) => memory.data.has(key),
  };
  const emitted: Array<{ name: string; payload: unknown }> = [];
  let busy = options.busy ?? true;
  let status = '';
  const requests: AnswerRequest[] = [];
  const ports: QuestionFlowPorts = {
    store,
    invoke: async (name) => {
      calls.push(name);
      if (failing.has(name)) throw `${name} failed`;
      return null;
    },
    emit: async (name, payload) => {
      calls.push(`emit ${name}`);
      emitted.push({ name, payload });
    },
    window: {
      show: async () => void calls.push('window show'),
      hide: async () => void calls.push('window hide'),
    },
    clipboard: {
      writeText: vi.fn(async (text: string) => {
        calls.push('clipboard');
        if (failing.has('clipboard')) throw 'clipboard busy';
        void text;
      }),
    },
    removeFile: async (name) => void calls.push(`remove ${name}`),
    readApiKey: async () => options.key ?? 'gsk_test_key',
    getProviderModel: async (_s, provider) => `${provider}-model`,
    fetchAnswer: async (request) => {
      calls.push('fetchAnswer');
      requests.push(request);
      return options.answer ? options.answer() : { answer: '  Paris.  ', sources, searched: false };
    },
    logDiagnostic: vi.fn(async () => undefined),
    now: () => ASKED_AT,
    timeouts: { completionMs: 1000, searchMs: 500 },
    setStatus: (text) => {
      status = text;
      calls.push(`status ${text}`);
    },
    isBusy: () => busy,
    clearBusy: () => {
      busy = false;
      calls.push('clearBusy');
    },
    flashStatus: vi.fn((text: string, ms: number) => void calls.push(`flash ${ms} ${text}`)),
    saveHistoryEntry: vi.fn(async () => (options.history ? options.history() : 'saved')),
    measureRecordingBox: () => ({ width: 300, height: 70 }),
  };
  const flow = createQuestionFlow(ports);
  return {
    flow,
    ports,
    store,
    data,
    calls,
    emitted,
    requests,
    get busy() {
      return busy;
    },
    get status() {
      return status;
    },
  };
}

const settings = (over: Partial<QuestionModeSettings> = {}) => ({ ...normalizeQuestionMode(undefined), ...over });

const record = (over: Partial<AnswerRecord> = {}): AnswerRecord => ({
  question: 'capital of France?',
  answer: 'Paris.',
  error: false,
  askedAt: ASKED_AT,
  sources,
  ...over,
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

// What every answered question does after its request, in this order.
const answeredSteps = ['fetchAnswer', 'emit answer-ready', 'set last-answer', 'save', `remove ${FILE}`, 'clearBusy', 'status Ready...'];

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.useRealTimers();
});

describe('askQuestion', () => {
  it('in the overlay: pending, panel, answer, ready, last answer, file removed, busy cleared, in that order', async () => {
    const t = setup();
    await t.flow.askQuestion(t.store, 'capital of France?', FILE, 'Sottovox capital of France?', settings());
    expect(t.calls).toEqual([
      'status Thinking about your question...',
      'emit answer-pending',
      'expand_overlay',
      ...answeredSteps,
    ]);
    expect(t.emitted.map((e) => e.payload)).toEqual([{ question: 'capital of France?', askedAt: ASKED_AT, searching: false }, record()]);
    expect(t.data.get('last-answer')).toEqual({ value: record() });
    // The panel moved from the pending state to the answer, grown out of the measured recording box.
    expect(t.flow.getView()).toMatchObject({ state: { status: 'ready', answer: 'Paris.', sources }, startSize: { width: 300, height: 70 } });
    expect(t.flow.isPanelOpen()).toBe(true);
    expect(t.requests[0]).toMatchObject({
      provider: 'groq',
      apiKey: 'gsk_test_key',
      model: 'groq-model',
      prompt: 'capital of France?',
      fallbackText: '',
      temperature: 0.3,
      webSearch: false,
    });
    expect(t.requests[0].systemPrompt).toContain('You have no internet access.');
    expect(t.requests[0].systemPrompt?.endsWith('Answer in the language of the question.')).toBe(true);
  });

  it('in the window: shows the answer window, then hides the overlay before fetching; no panel', async () => {
    const t = setup({ stored: { 'selected-provider': { value: 'anthropic' }, 'target-language': { value: 'German' } } });
    await t.flow.askQuestion(t.store, 'what is the weather today?', FILE, 'raw', settings({ answerDisplay: 'window' }));
    expect(t.calls).toEqual([
      'status Searching the web...',
      'emit answer-pending',
      'show_answer_window',
      'window hide',
      ...answeredSteps,
    ]);
    expect(t.emitted[0].payload).toEqual({ question: 'what is the weather today?', askedAt: ASKED_AT, searching: true });
    expect(t.requests[0]).toMatchObject({ provider: 'anthropic', model: 'anthropic-model', webSearch: true });
    expect(t.requests[0].systemPrompt).toContain('Web search results are provided.');
    expect(t.requests[0].systemPrompt).toContain('Write the answer in German');
    expect(t.flow.getView().state).toBeNull();
  });

  it('searches only when the settings allow it', async () => {
    const t = setup();
    await t.flow.askQuestion(t.store, 'what is the weather today?', null, 'raw', settings({ webSearch: false }));
    expect(t.calls[0]).toBe('status Thinking about your question...');
    expect(t.requests[0].webSearch).toBe(false);
  });

  it('uses the answer window when the overlay cannot expand', async () => {
    const t = setup({ failing: ['expand_overlay'] });
    await t.flow.askQuestion(t.store, 'q?', null, 'raw', settings());
    expect(t.calls.slice(1, 5)).toEqual(['emit answer-pending', 'expand_overlay', 'show_answer_window', 'window hide']);
    expect(t.flow.isPanelOpen()).toBe(false);
    expect(t.ports.logDiagnostic).toHaveBeenCalledWith({ area: 'question', message: 'expand_overlay failed: expand_overlay failed' });
  });

  describe('the answer window cannot be opened', () => {
    it.each<[string, () => Promise<HistorySaveResult>, string]>([
      ['saved', async () => 'saved', 'The answer window could not be opened. Your question is saved in History.'],
      ['disabled', async () => 'disabled', 'The answer window could not be opened. History is off, so the question was not kept.'],
      ['failed', async () => 'failed', 'The answer window could not be opened, and the question could not be saved.'],
      [
        'a history write that throws',
        () => Promise.reject(new Error('disk full')),
        'The answer window could not be opened, and the question could not be saved.',
      ],
    ])('history %s: the matching notice for 6 s, no request, no last answer', async (_name, history, notice) => {
      const t = setup({ failing: ['show_answer_window'], history });
      await t.flow.askQuestion(t.store, 'q?', FILE, 'Sottovox q?', settings({ answerDisplay: 'window' }));
      expect(t.calls).toEqual([
        'status Thinking about your question...',
        'emit answer-pending',
        'show_answer_window',
        'emit answer-ready',
        'window show',
        `flash 6000 ${notice}`,
      ]);
      expect(t.ports.saveHistoryEntry).toHaveBeenCalledWith(t.store, { text: '', rawText: 'Sottovox q?', audioFilename: FILE });
      expect(t.emitted[1].payload).toEqual(record({ question: 'q?', answer: '', error: true, sources: [] }));
      expect(t.data.has('last-answer')).toBe(false);
      // flashStatus clears the busy flag when its time is up, not askQuestion.
      expect(t.busy).toBe(true);
      expect(t.ports.logDiagnostic).toHaveBeenCalledWith({ area: 'question', message: 'show_answer_window failed: show_answer_window failed' });
    });

    it.each([
      [
        'The answer window could not be opened. Your question is saved in History.',
        'Das Antwortfenster ließ sich nicht öffnen. Deine Frage ist im Verlauf gespeichert.',
      ],
      [
        'The answer window could not be opened. History is off, so the question was not kept.',
        'Das Antwortfenster ließ sich nicht öffnen. Der Verlauf ist ausgeschaltet, die Frage wurde nicht behalten.',
      ],
      [
        'The answer window could not be opened, and the question could not be saved.',
        'Das Antwortfenster ließ sich nicht öffnen, und die Frage konnte nicht gespeichert werden.',
      ],
    ])('the overlay shows %j in German as %j', (english, german) => {
      expect(translateUiText(english, 'de')).toBe(german);
    });

    it('passes an empty file name to the history when there is no recording', async () => {
      const t = setup({ failing: ['show_answer_window'] });
      await t.flow.askQuestion(t.store, 'q?', null, 'raw', settings({ answerDisplay: 'window' }));
      expect(t.ports.saveHistoryEntry).toHaveBeenCalledWith(t.store, { text: '', rawText: 'raw', audioFilename: '' });
    });
  });

  it('makes no request without a key, and ends in the error record', async () => {
    const t = setup({ key: '' });
    await t.flow.askQuestion(t.store, 'q?', FILE, 'raw', settings({ autoCopy: true }));
    expect(t.calls).not.toContain('fetchAnswer');
    expect(t.calls).not.toContain('clipboard');
    expect(t.data.get('last-answer')).toEqual({ value: record({ question: 'q?', answer: '', error: true, sources: [] }) });
    expect(t.flow.getView().state?.status).toBe('error');
    expect(t.calls.slice(-3)).toEqual([`remove ${FILE}`, 'clearBusy', 'status Ready...']);
  });

  it.each([
    ['a successful answer is copied', { answer: 'Paris.', sources: [], searched: false }, true],
    ['an empty answer is an error and is not copied', { answer: '   ', sources: [], searched: false }, false],
  ])('autoCopy: %s', async (_name, reply, copied) => {
    const t = setup({ answer: async () => reply });
    await t.flow.askQuestion(t.store, 'q?', null, 'raw', settings({ autoCopy: true }));
    if (copied) expect(t.ports.clipboard.writeText).toHaveBeenCalledWith('Paris.');
    else expect(t.ports.clipboard.writeText).not.toHaveBeenCalled();
    // Copying by the setting is no click on Copy: the button keeps its text.
    expect(t.flow.getView().copied).toBe(false);
  });

  it('a failed auto copy is logged and the remaining steps still run', async () => {
    const t = setup({ failing: ['clipboard'] });
    await t.flow.askQuestion(t.store, 'q?', FILE, 'raw', settings({ autoCopy: true }));
    expect(t.calls.slice(-6)).toEqual(['clipboard', 'set last-answer', 'save', `remove ${FILE}`, 'clearBusy', 'status Ready...']);
    expect(t.ports.logDiagnostic).toHaveBeenCalledWith({ area: 'question', message: 'Copying the answer failed: clipboard busy' });
  });

  it('leaves a panel closed before the answer arrives closed, and still stores and sends the answer', async () => {
    const reply = deferred<WebAnswer>();
    const t = setup({ answer: () => reply.promise });
    const asking = t.flow.askQuestion(t.store, 'capital of France?', null, 'raw', settings());
    await vi.waitFor(() => expect(t.calls).toContain('fetchAnswer'));
    await t.flow.collapseAnswerPanel();
    reply.resolve({ answer: 'Paris.', sources, searched: true });
    await asking;
    expect(t.flow.isPanelOpen()).toBe(false);
    expect(t.flow.getView().state).toBeNull();
    expect(t.emitted.at(-1)).toEqual({ name: 'answer-ready', payload: record() });
    expect(t.data.get('last-answer')).toEqual({ value: record() });
  });

  it('leaves a panel that now shows another question alone', async () => {
    const reply = deferred<WebAnswer>();
    const older = record({ question: 'older', askedAt: ASKED_AT - 60_000 });
    const t = setup({ answer: () => reply.promise, stored: { 'last-answer': { value: older } } });
    const asking = t.flow.askQuestion(t.store, 'capital of France?', null, 'raw', settings());
    await vi.waitFor(() => expect(t.calls).toContain('fetchAnswer'));
    await t.flow.expandAnswerPanel({ ...older, status: 'ready', searching: false });
    reply.resolve({ answer: 'Paris.', sources: [], searched: false });
    await asking;
    expect(t.flow.getView().state?.question).toBe('older');
  });

  it('ends in the error record when the answer never comes within its time limit', async () => {
    vi.useFakeTimers();
    const t = setup({ answer: () => new Promise<WebAnswer>(() => undefined) });
    let done = false;
    const asking = t.flow.askQuestion(t.store, 'q?', FILE, 'raw', settings()).then(() => (done = true));
    const limit = answerTimeLimitMs(false, t.ports.timeouts);
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(done).toBe(false);
    expect(t.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await asking;
    expect(t.emitted.at(-1)).toEqual({ name: 'answer-ready', payload: record({ question: 'q?', answer: '', error: true, sources: [] }) });
    expect(t.flow.getView().state?.status).toBe('error');
    expect(t.busy).toBe(false);
    expect(t.ports.logDiagnostic).toHaveBeenCalledWith({ area: 'question', message: `Answering the question failed: No answer within ${limit / 1000} seconds` });
  });

  it('gives a search its own limit and the plain fallback after it', () => {
    expect(answerTimeLimitMs(true, { completionMs: 120_000, searchMs: 60_000 })).toBe(190_000);
    expect(answerTimeLimitMs(false, { completionMs: 120_000, searchMs: 60_000 })).toBe(130_000);
  });
});

describe('showLastAnswer', () => {
  it.each([
    ['busy: the answer window, not the panel', { busy: true, mode: {}, last: record() }, false],
    ['idle with a stored answer: the panel', { busy: false, mode: {}, last: record() }, true],
    ['idle without a stored answer: the answer window', { busy: false, mode: {}, last: undefined }, false],
    ['window display: the answer window', { busy: false, mode: { answerDisplay: 'window' }, last: record() }, false],
  ])('%s', async (_name, { busy, mode, last }, inPanel) => {
    const stored: Record<string, unknown> = { 'question-mode': { value: mode } };
    if (last) stored['last-answer'] = { value: last };
    const t = setup({ busy, stored });
    await t.flow.showLastAnswer();
    if (inPanel) {
      expect(t.calls).toEqual(['expand_overlay']);
      expect(t.flow.getView().state).toMatchObject({ status: 'ready', answer: 'Paris.', askedAt: ASKED_AT });
    } else {
      expect(t.calls).toEqual(['show_answer_window']);
      expect(t.flow.isPanelOpen()).toBe(false);
    }
  });

  it('falls back to the answer window when the overlay cannot expand, and logs a window failure', async () => {
    const t = setup({ busy: false, failing: ['expand_overlay', 'show_answer_window'], stored: { 'last-answer': { value: record() } } });
    await t.flow.showLastAnswer();
    expect(t.calls).toEqual(['expand_overlay', 'show_answer_window']);
    expect(t.ports.logDiagnostic).toHaveBeenLastCalledWith({ area: 'question', message: 'show_answer_window failed: show_answer_window failed' });
  });
});

describe('the open panel', () => {
  async function openWith(state: 'ready' | 'pending', stored: Record<string, unknown> = {}) {
    const t = setup({ stored });
    await t.flow.expandAnswerPanel(state === 'ready' ? { ...record(), status: 'ready', searching: false } : { ...record(), answer: '', status: 'pending', searching: false });
    t.calls.length = 0;
    return t;
  }

  it('copies the whole ready answer and marks it until another state is shown', async () => {
    const t = await openWith('ready');
    await t.flow.copyShownAnswer();
    expect(t.ports.clipboard.writeText).toHaveBeenCalledWith('Paris.');
    expect(t.flow.getView().copied).toBe(true);
    t.flow.setPanelAnswer({ ...record(), status: 'error', searching: false });
    expect(t.flow.getView().copied).toBe(false);
  });

  it('copies nothing while the answer is pending', async () => {
    const t = await openWith('pending');
    await t.flow.copyShownAnswer();
    expect(t.ports.clipboard.writeText).not.toHaveBeenCalled();
    expect(t.flow.getView().copied).toBe(false);
  });

  it('closes: the view is emptied before collapse_overlay, and a second close does nothing', async () => {
    const t = await openWith('ready');
    await t.flow.collapseAnswerPanel();
    await t.flow.collapseAnswerPanel();
    expect(t.calls).toEqual(['collapse_overlay']);
    expect(t.flow.getView().state).toBeNull();
  });

  it.each([
    ['Escape closes', { key: 'Escape' }, '', 'closed'],
    ['Ctrl+C without a selection copies', { key: 'c', ctrlKey: true }, '', 'copied'],
    ['Ctrl+C with a selection is the ordinary copy', { key: 'c', ctrlKey: true }, 'Par', 'nothing'],
    ['Ctrl+Shift+C is no copy shortcut', { key: 'C', ctrlKey: true, shiftKey: true }, '', 'nothing'],
  ])('keys: %s', async (_name, keys, selection, outcome) => {
    const t = await openWith('ready');
    const preventDefault = vi.fn();
    t.flow.handleKeyDown({ ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...keys, preventDefault }, selection);
    await flush();
    expect(preventDefault).toHaveBeenCalledTimes(outcome === 'copied' ? 1 : 0);
    expect(t.flow.isPanelOpen()).toBe(outcome !== 'closed');
    expect(t.flow.getView().copied).toBe(outcome === 'copied');
  });

  it.each([
    [true, 'closes'],
    [false, 'stays'],
  ])('focus loss and a click around the panel with closeOnClickOutside %s: the panel %s', async (outside) => {
    for (const act of ['focus', 'click'] as const) {
      const t = await openWith('ready', { 'question-mode': { value: { closeOnClickOutside: outside } } });
      if (act === 'focus') await t.flow.handleFocusChange(false);
      else {
        const root = {};
        await t.flow.handlePanelBackgroundClick({ target: root, currentTarget: root });
      }
      expect(t.flow.isPanelOpen()).toBe(!outside);
    }
  });

  it('a click on the panel itself never closes it', async () => {
    const t = await openWith('ready');
    await t.flow.handlePanelBackgroundClick({ target: { panel: true }, currentTarget: {} });
    expect(t.flow.isPanelOpen()).toBe(true);
  });
});

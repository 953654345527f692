import { describe, expect, it, vi } from 'vitest';
import type { BridgeEvent } from '../shell/bridge';
import type { ListenPageEvent } from '../shell/settingsRegistry';
import type { AnswerRecord, AnswerState } from './answerRecords';
import {
  closeAnswerWindow,
  createCloseController,
  subscribeAnswers,
  type ClosableWindow,
  type CloseOutcome,
} from './answerWindowLogic';

const rec = (askedAt: number, over: Partial<AnswerRecord> = {}): AnswerRecord => ({
  question: `q${askedAt}`,
  answer: `a${askedAt}`,
  error: false,
  askedAt,
  sources: [],
  ...over,
});

type Step = ['pending' | 'ready', number] | ['ready-error', number];

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function bus() {
  const handlers = new Map<string, (e: BridgeEvent) => void>();
  const stopped: string[] = [];
  return {
    stopped,
    listen: (async (name, handler) => {
      handlers.set(name, handler as (e: BridgeEvent) => void);
      return () => void stopped.push(name);
    }) as ListenPageEvent,
    send(name: string, payload: unknown) {
      handlers.get(name)?.({ event: name, payload });
    },
    play(steps: Step[]) {
      for (const [kind, at] of steps) {
        if (kind === 'pending') this.send('answer-pending', { question: `q${at}`, askedAt: at, searching: false });
        else this.send('answer-ready', rec(at, { error: kind === 'ready-error', answer: kind === 'ready-error' ? '' : `a${at}` }));
      }
    },
  };
}

const shown = (s: AnswerState) => `${s.status}@${s.askedAt}`;

describe('subscribeAnswers', () => {
  it.each<[string, Step[], string[]]>([
    ['a question from pending to ready', [['pending', 2], ['ready', 2]], ['pending@2', 'ready@2']],
    ['an older answer never replaces a newer question', [['pending', 3], ['ready', 2]], ['pending@3']],
    ['a late pending never replaces its own answer', [['ready', 2], ['pending', 2]], ['ready@2']],
    ['a repeated answer with the same time replaces the shown one', [['ready', 2], ['ready-error', 2]], ['ready@2', 'error@2']],
    ['a newer question replaces the answer', [['ready', 2], ['pending', 5], ['ready', 5]], ['ready@2', 'pending@5', 'ready@5']],
    ['a pending with the same time as a pending is shown again', [['pending', 2], ['pending', 2]], ['pending@2', 'pending@2']],
  ])('%s', async (_name, steps, expected) => {
    const b = bus();
    const states: AnswerState[] = [];
    subscribeAnswers({ listen: b.listen, readLast: async () => undefined, onState: (s) => states.push(s) });
    await flush();
    b.play(steps);
    expect(states.map(shown)).toEqual(expected);
  });

  it('shows the stored answer at start', async () => {
    const b = bus();
    const states: AnswerState[] = [];
    subscribeAnswers({ listen: b.listen, readLast: async () => rec(4, { sources: 'none' as never }), onState: (s) => states.push(s) });
    await flush();
    expect(states).toEqual([{ question: 'q4', answer: 'a4', status: 'ready', askedAt: 4, sources: [], searching: false }]);
  });

  it('does not show the stored answer over a newer event that arrived during start-up', async () => {
    const b = bus();
    const last = deferred<unknown>();
    const states: AnswerState[] = [];
    subscribeAnswers({ listen: b.listen, readLast: () => last.promise, onState: (s) => states.push(s) });
    await flush();
    b.play([['pending', 9]]);
    last.resolve(rec(4));
    await flush();
    expect(states.map(shown)).toEqual(['pending@9']);
  });

  it('ignores payloads that are no records, and a failed read of the stored answer', async () => {
    const b = bus();
    const states: AnswerState[] = [];
    subscribeAnswers({ listen: b.listen, readLast: () => Promise.reject(new Error('store down')), onState: (s) => states.push(s) });
    await flush();
    b.send('answer-ready', { question: 'no time' });
    b.send('answer-pending', null);
    expect(states).toEqual([]);
  });

  it('ends both subscriptions, also one that completes after unsubscribing', async () => {
    const late = deferred<() => void>();
    const stopLate = vi.fn();
    const stopped: string[] = [];
    const onState = vi.fn();
    const stop = subscribeAnswers({
      listen: (name) => (name === 'answer-ready' ? late.promise : Promise.resolve(() => void stopped.push(name))),
      readLast: async () => rec(1),
      onState,
    });
    await flush();
    stop();
    expect(stopped).toEqual(['answer-pending']);
    late.resolve(stopLate);
    await flush();
    expect(stopLate).toHaveBeenCalledOnce();
    expect(onState).not.toHaveBeenCalled();
  });
});

function fakeWindow(failing: string[] = []) {
  const calls: string[] = [];
  const win: ClosableWindow & { calls: string[] } = {
    calls,
    setSkipTaskbar: async (skip) => {
      calls.push(`skipTaskbar ${skip}`);
      if (failing.includes('skipTaskbar')) throw 'no taskbar';
    },
    minimize: async () => {
      calls.push('minimize');
      if (failing.includes('minimize')) throw 'cannot minimise';
    },
    hide: async () => {
      calls.push('hide');
      if (failing.includes('hide')) throw 'cannot hide';
    },
  };
  return win;
}

describe('closeAnswerWindow', () => {
  it.each<[string, () => Promise<unknown>, string[], string[], CloseOutcome]>([
    ['"hide": out of the taskbar, then hidden', async () => ({ afterClose: 'hide' }), [], ['skipTaskbar true', 'hide'], 'hidden'],
    ['"keep": a taskbar button, then minimised', async () => ({ afterClose: 'keep' }), [], ['skipTaskbar false', 'minimize'], 'minimized'],
    ['"keep" whose minimise fails: hidden instead', async () => ({ afterClose: 'keep' }), ['minimize'], ['skipTaskbar false', 'minimize', 'hide'], 'hidden'],
    ['"keep" whose taskbar call fails: hidden instead', async () => ({ afterClose: 'keep' }), ['skipTaskbar'], ['skipTaskbar false', 'hide'], 'hidden'],
    ['settings that cannot be loaded: hidden', () => Promise.reject(new Error('store down')), [], ['skipTaskbar true', 'hide'], 'hidden'],
    ['an invalid stored value: hidden', async () => ({ afterClose: 'minimize' }), [], ['skipTaskbar true', 'hide'], 'hidden'],
    ['failing window calls still answer "hidden"', async () => ({}), ['skipTaskbar', 'hide'], ['skipTaskbar true', 'hide'], 'hidden'],
  ])('%s', async (_name, load, failing, calls, outcome) => {
    const win = fakeWindow(failing);
    expect(await closeAnswerWindow(win, load)).toBe(outcome);
    expect(win.calls).toEqual(calls);
  });

  it.each([
    ['after loading the settings', 0, []],
    ['after the taskbar call', 1, ['skipTaskbar false']],
  ])('is cancelled when no longer current %s', async (_name, currentChecks, calls) => {
    const win = fakeWindow();
    let checks = 0;
    const outcome = await closeAnswerWindow(win, async () => ({ afterClose: 'keep' }), () => checks++ < currentChecks);
    expect(outcome).toBe('cancelled');
    expect(win.calls).toEqual(calls);
  });
});

function controller(options: { settings?: () => Promise<unknown>; minimized?: () => Promise<boolean> } = {}) {
  const closes: Array<{ isCurrent: () => boolean; done: ReturnType<typeof deferred<CloseOutcome>> }> = [];
  const c = createCloseController({
    loadSettings: options.settings ?? (async () => ({})),
    isMinimized: options.minimized ?? (async () => false),
    closeWindow: (isCurrent) => {
      const done = deferred<CloseOutcome>();
      closes.push({ isCurrent, done });
      return done.promise;
    },
  });
  return { c, closes };
}

describe('createCloseController', () => {
  it.each([
    [true, 1],
    [false, 0],
  ])('a focus loss with closeOnClickOutside %s closes %i times', async (outside, count) => {
    const { c, closes } = controller({ settings: async () => ({ closeOnClickOutside: outside }) });
    const outcome = c.onFocusChanged(false);
    await flush();
    expect(closes).toHaveLength(count);
    closes[0]?.done.resolve('hidden');
    expect(await outcome).toBe(outside ? 'hidden' : 'ignored');
  });

  it('focus back before the settings are loaded: nothing is closed', async () => {
    const settings = deferred<unknown>();
    const { c, closes } = controller({ settings: () => settings.promise });
    const lost = c.onFocusChanged(false);
    expect(await c.onFocusChanged(true)).toBe('ignored');
    settings.resolve({});
    expect(await lost).toBe('ignored');
    expect(closes).toHaveLength(0);
  });

  it.each([
    ['the window is minimised', async () => true],
    ['focus gained while asking whether it is minimised', undefined],
  ])('a focus loss does nothing when %s', async (_name, minimized) => {
    const query = deferred<boolean>();
    const { c, closes } = controller({ minimized: minimized ?? (() => query.promise) });
    const lost = c.onFocusChanged(false);
    if (!minimized) {
      await flush();
      void c.onFocusChanged(true);
      query.resolve(false);
    }
    expect(await lost).toBe('ignored');
    expect(closes).toHaveLength(0);
  });

  it('a settings failure on focus loss does nothing', async () => {
    const { c, closes } = controller({ settings: () => Promise.reject(new Error('x')) });
    expect(await c.onFocusChanged(false)).toBe('ignored');
    expect(closes).toHaveLength(0);
  });

  it('the focus loss that a running close causes starts no second close', async () => {
    const { c, closes } = controller();
    const closing = c.requestClose();
    expect(await c.onFocusChanged(false)).toBe('ignored');
    expect(closes).toHaveLength(1);
    expect(closes[0].isCurrent()).toBe(true);
    closes[0].done.resolve('hidden');
    expect(await closing).toBe('hidden');
  });

  it('Escape twice: the first close stops being current, the second one goes on', async () => {
    const { c, closes } = controller();
    const first = c.requestClose();
    const second = c.requestClose();
    expect(closes.map((x) => x.isCurrent())).toEqual([false, true]);
    closes[0].done.resolve('cancelled');
    closes[1].done.resolve('hidden');
    expect([await first, await second]).toEqual(['cancelled', 'hidden']);
  });

  it('a new question shown during a close cancels it', async () => {
    const { c, closes } = controller();
    void c.requestClose();
    c.presented();
    expect(closes[0].isCurrent()).toBe(false);
  });

  it('with the real close: a question presented while the settings load keeps the window open', async () => {
    const settings = deferred<unknown>();
    const win = fakeWindow();
    const c = createCloseController({
      loadSettings: () => settings.promise,
      isMinimized: async () => false,
      closeWindow: (isCurrent) => closeAnswerWindow(win, () => settings.promise, isCurrent),
    });
    const closing = c.requestClose();
    c.presented();
    settings.resolve({ afterClose: 'keep' });
    expect(await closing).toBe('cancelled');
    expect(win.calls).toEqual([]);
  });

  it('a close that fails still ends its run, so a later focus loss closes again', async () => {
    const { c, closes } = controller();
    const failing = c.requestClose();
    closes[0].done.reject(new Error('boom'));
    await expect(failing).rejects.toThrow('boom');
    void c.onFocusChanged(false);
    await flush();
    expect(closes).toHaveLength(2);
  });
});

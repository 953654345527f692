import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { deferred, flush, harness, t0, type Harness } from './dictationTesting';

beforeEach(() => {
  vi.useFakeTimers({ now: t0 });
});
afterEach(() => {
  vi.useRealTimers();
});

async function setup(activation: Record<string, unknown> = {}, shortcut?: string): Promise<Harness> {
  const settings: Record<string, unknown> = { 'activation-settings': activation };
  if (shortcut !== undefined) settings['global-shortcut'] = shortcut;
  const h = harness({ settings });
  await h.controller.loadActivation();
  return h;
}

/** Runs "press@0 release@699 cancel@900": each gesture at its time in ms after the test's start. */
async function play(h: Harness, script: string): Promise<void> {
  let at = Date.now() - t0;
  for (const token of script.split(/\s+/).filter(Boolean)) {
    const [what, when] = token.split('@');
    const ms = Number(when);
    await vi.advanceTimersByTimeAsync(ms - at);
    at = ms;
    if (what === 'press') void h.controller.handlePress();
    else if (what === 'release') h.controller.handleRelease();
    else if (what === 'cancel') void h.controller.handleFeatureHotkey('cancel');
    else throw new Error(`unknown gesture ${what}`);
    await flush();
  }
}

/** Every status text the view took, in order, without repeats. */
function statusLog(h: Harness): string[] {
  const seen: string[] = [h.controller.view.get().status];
  h.controller.view.subscribe(() => {
    const status = h.controller.view.get().status;
    if (seen[seen.length - 1] !== status) seen.push(status);
  });
  return seen;
}

function escapeBindings(h: Harness): unknown[] {
  return h.callsOf('update_feature_shortcut').map((c) => c.args.newShortcut);
}

describe('transitions of the push-to-talk key', () => {
  test.each([
    { name: 'tap just under the threshold latches', activation: {}, script: 'press@0 release@699', state: 'handsfree', recording: true },
    { name: 'release at the threshold stops', activation: {}, script: 'press@0 release@700', state: 'idle', recording: false },
    { name: 'hold mode: a short tap stops', activation: { mode: 'hold' }, script: 'press@0 release@100', state: 'idle', recording: false },
    { name: 'hybrid long hold without modifiers stops', activation: {}, script: 'press@0 release@2000', state: 'idle', recording: false },
    { name: 'hands-free ends with the next press', activation: {}, script: 'press@0 release@300 press@1500', state: 'stopping', recording: false },
    { name: 'the release of the stopping press returns to idle', activation: {}, script: 'press@0 release@300 press@1500 release@1600', state: 'idle', recording: false },
    { name: 'hold latch switches at the first tick at or after it', activation: { holdLatchMs: 5000 }, script: 'press@0', wait: 5000, state: 'handsfree', recording: true },
    { name: 'hold latch not yet reached', activation: { holdLatchMs: 5000 }, script: 'press@0', wait: 4950, state: 'holding', recording: true },
    { name: 'release after the hold latch is ignored', activation: { holdLatchMs: 5000 }, script: 'press@0 release@6000', state: 'handsfree', recording: true },
    { name: 'hold mode never latches by hold', activation: { mode: 'hold', holdLatchMs: 5000 }, script: 'press@0', wait: 8000, state: 'holding', recording: true },
    { name: 'Escape while holding does nothing', activation: {}, script: 'press@0 cancel@300', state: 'holding', recording: true },
  ])('$name', async ({ activation, script, wait, state, recording }) => {
    const h = await setup(activation);
    await play(h, script);
    if (wait) await vi.advanceTimersByTimeAsync(wait);
    expect(h.controller.keyState()).toBe(state);
    expect(h.mic.segments()[0].state === 'recording').toBe(recording);
    expect(h.controller.view.get().handsFreeShown).toBe(state === 'handsfree');
  });

  test('a tap shows hands-free, binds Escape once, broadcasts the state; the stop unbinds it', async () => {
    const h = await setup();
    await play(h, 'press@0 release@300');
    expect(h.controller.view.get().status).toBe('Hands-free');
    expect(escapeBindings(h)).toEqual(['Escape']);
    expect(h.emitted).toContainEqual({ name: 'recording-state', payload: { state: 'handsfree' } });
    const statuses = statusLog(h);
    await play(h, 'press@1000');
    expect(escapeBindings(h)).toEqual(['Escape', 'none']);
    expect(statuses.slice(0, 2)).toEqual(['Hands-free', 'Processing...']);
  });

  test('a failing Escape binding is written to the console and the recording goes on', async () => {
    const h = await setup();
    h.commands.set('update_feature_shortcut', () => {
      throw 'refused';
    });
    await play(h, 'press@0 release@300');
    expect(h.consoleLines).toContain('Esc shortcut: refused');
    expect(h.controller.keyState()).toBe('handsfree');
  });
});

describe('repeated-press guard', () => {
  test.each([
    { name: 'a second press 400 ms after the first is ignored', script: 'press@0 press@400', wait: 1000, state: 'handsfree' },
    { name: 'an ignored press still renews the last press time', script: 'press@0 press@400 press@1300', wait: 0, state: 'handsfree' },
    { name: 'a press 1300 ms after the first is not a repeat', script: 'press@0 press@1300', wait: 0, state: 'stopping' },
  ])('$name', async ({ script, wait, state }) => {
    // Hold latch at 1000 ms makes a press while the key is still down visible: hands-free ends with it.
    const h = await setup({ holdLatchMs: 1000 });
    await play(h, script);
    await vi.advanceTimersByTimeAsync(wait);
    expect(h.controller.keyState()).toBe(state);
    expect(h.mic.requests).toHaveLength(1);
  });

  test('a press 1200 ms later while busy only sets the key-down flag', async () => {
    const h = await setup();
    await play(h, 'press@0 press@1200');
    expect(h.controller.keyState()).toBe('holding');
    expect(h.mic.requests).toHaveLength(1);
  });
});

describe('modifier latch', () => {
  const latchSettings = { modifierLatchMs: 500 };

  test('the release queries the modifiers of the push-to-talk key', async () => {
    const h = await setup(latchSettings, 'Ctrl+Shift+Space');
    h.commands.set('modifiers_held', () => true);
    await play(h, 'press@0 release@800');
    expect(h.callsOf('modifiers_held')[0].args).toEqual({ modifiers: ['ctrl', 'shift'] });
    expect(h.controller.keyState()).toBe('deciding');
  });

  test.each([
    // Each answer: [time the query is answered, answer]; the query times follow from the ticks.
    { name: 'held past the latch: hands-free', answers: [[1000, true], [1350, true], [1400, true]] as const, state: 'handsfree', queries: 3 },
    { name: 'let go within the latch: stop', answers: [[1000, true], [1150, false]] as const, state: 'idle', queries: 2 },
    { name: 'a rejected query counts as let go', answers: [[900, 'reject']] as const, state: 'idle', queries: 1 },
  ])('$name', async ({ answers, state, queries }) => {
    const h = await setup(latchSettings, 'Ctrl+Shift+Space');
    const pending: Array<ReturnType<typeof deferred<boolean>>> = [];
    h.commands.set('modifiers_held', () => {
      const d = deferred<boolean>();
      pending.push(d);
      return d.promise;
    });
    await play(h, 'press@0 release@800');
    let at = 800;
    for (const [when, answer] of answers) {
      await vi.advanceTimersByTimeAsync(when - at);
      at = when;
      // One query at a time: the one in flight is always the last one sent.
      const d = pending[pending.length - 1];
      if (answer === 'reject') d.reject('no display');
      else d.resolve(answer);
      await flush();
    }
    await vi.advanceTimersByTimeAsync(50);
    expect(h.controller.keyState()).toBe(state);
    expect(pending).toHaveLength(queries);
  });

  test('a held answer to a query sent before the latch ran out keeps deciding', async () => {
    const h = await setup(latchSettings, 'Ctrl+Shift+Space');
    h.commands.set('modifiers_held', () => true);
    await play(h, 'press@0 release@800');
    await vi.advanceTimersByTimeAsync(450);
    expect(h.controller.keyState()).toBe('deciding');
    // The tick at 1300 ms sends a query 500 ms after the release.
    await vi.advanceTimersByTimeAsync(100);
    expect(h.controller.keyState()).toBe('handsfree');
  });

  test('an answer after the state left deciding changes nothing', async () => {
    const h = await setup(latchSettings, 'Ctrl+Shift+Space');
    const d = deferred<boolean>();
    h.commands.set('modifiers_held', () => d.promise);
    await play(h, 'press@0 release@800 press@850');
    expect(h.controller.keyState()).toBe('holding');
    d.resolve(false);
    await flush();
    expect(h.controller.keyState()).toBe('holding');
    expect(h.mic.segments()[0].state).toBe('recording');
  });

  test('a new press while deciding is judged with the first press time', async () => {
    const h = await setup(latchSettings, 'Ctrl+Shift+Space');
    h.commands.set('modifiers_held', () => new Promise(() => undefined));
    await play(h, 'press@0 release@800 press@900 release@1000');
    // 1000 ms since the first press: past the tap threshold, so deciding again, not a tap.
    expect(h.controller.keyState()).toBe('deciding');
  });

  test.each([
    { name: 'latch 0', activation: { modifierLatchMs: 0 }, shortcut: 'Ctrl+Shift+Space' },
    { name: 'no modifiers', activation: { modifierLatchMs: 500 }, shortcut: 'F9' },
    { name: 'hold mode', activation: { mode: 'hold', modifierLatchMs: 500 }, shortcut: 'Ctrl+Shift+Space' },
  ])('$name: the release stops without a query', async ({ activation, shortcut }) => {
    const h = await setup(activation, shortcut);
    await play(h, 'press@0 release@2000');
    expect(h.controller.keyState()).toBe('idle');
    expect(h.callsOf('modifiers_held')).toHaveLength(0);
  });
});

describe('presses while a dictation is busy', () => {
  test('a press while the previous dictation is processing starts nothing', async () => {
    const h = await setup();
    const transcript = deferred<string>();
    h.transcribe.mockImplementation(() => transcript.promise);
    await play(h, 'press@0');
    h.mic.segment().finalBytes = 2000;
    await play(h, 'release@2000 press@4000');
    expect(h.controller.isBusy()).toBe(true);
    expect(h.mic.requests).toHaveLength(1);
    expect(h.controller.keyState()).toBe('idle');
    transcript.resolve('hello world');
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.controller.isBusy()).toBe(false);
  });

  test('a press during a closing notice starts nothing', async () => {
    const h = await setup();
    await play(h, 'press@0 release@300 cancel@1000');
    expect(h.controller.view.get().status).toBe('Discarded');
    await play(h, 'press@1500');
    expect(h.mic.requests).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.controller.isBusy()).toBe(false);
    expect(h.controller.view.get().status).toBe('Ready...');
  });

  test('an open answer panel is closed before the recording starts', async () => {
    const order: string[] = [];
    const h = harness({
      answers: () => ({
        isPanelOpen: () => true,
        collapseAnswerPanel: async () => {
          order.push('collapse');
        },
        askQuestion: async () => undefined,
      }),
    });
    const openCapture = h.mic.openCapture;
    h.mic.openCapture = (c) => {
      order.push('microphone');
      return openCapture(c);
    };
    await play(h, 'press@0');
    expect(order).toEqual(['collapse', 'microphone']);
  });
});

describe('a release while the answer panel closes', () => {
  test('is judged once the recording has started: a tap latches', async () => {
    let closed: () => void = () => undefined;
    const h = harness({
      answers: () => ({
        isPanelOpen: () => true,
        collapseAnswerPanel: () => new Promise<void>((resolve) => (closed = resolve)),
        askQuestion: async () => undefined,
      }),
    });
    await play(h, 'press@0 release@200');
    expect(h.mic.requests).toHaveLength(0);
    closed();
    await flush();
    expect(h.controller.keyState()).toBe('handsfree');
    expect(h.mic.segment().state).toBe('recording');
  });
});

describe('the microphone still opening', () => {
  test('a tap before the microphone opened still switches to hands-free', async () => {
    const h = await setup();
    const gate = deferred();
    h.mic.gate = gate.promise;
    await play(h, 'press@0 release@200');
    expect(h.controller.keyState()).toBe('handsfree');
    gate.resolve();
    await flush();
    expect(h.controller.view.get().status).toBe('Hands-free');
    expect(h.mic.segment().state).toBe('recording');
  });

  test('a hold-and-release before it opened stops right after it opened', async () => {
    const h = await setup();
    const gate = deferred();
    h.mic.gate = gate.promise;
    const statuses = statusLog(h);
    await play(h, 'press@0 release@900');
    expect(h.controller.keyState()).toBe('idle');
    gate.resolve();
    await flush();
    expect(statuses.slice(0, 5)).toEqual(['Ready...', 'Waking mic...', 'Listening...', 'Processing...', 'Ready...']);
    expect(h.mic.segments()[0].state).toBe('inactive');
    expect(h.visualizer).not.toContain('start:');
  });
});

describe('recording limit', () => {
  test('a hands-free recording stops by itself at 30 minutes; the warning time is reached a minute before', async () => {
    const h = await setup();
    await play(h, 'press@0 release@300');
    await vi.advanceTimersByTimeAsync(1_740_000 - 300);
    expect(h.controller.view.get().elapsedMs).toBeGreaterThanOrEqual(1_740_000);
    expect(h.controller.keyState()).toBe('handsfree');
    await vi.advanceTimersByTimeAsync(59_900);
    expect(h.controller.keyState()).toBe('handsfree');
    await vi.advanceTimersByTimeAsync(100);
    expect(h.controller.keyState()).toBe('idle');
    expect(h.mic.segments().every((r) => r.state === 'inactive')).toBe(true);
  });
});

describe('foreground capture after the answer panel closed', () => {
  // The window in front as foreground_app answers it, one answer per call; the last one stays.
  async function targetOfDictation(h: Harness, fronts: number[]): Promise<unknown> {
    h.commands.set('foreground_app', () => ({ exe: 'xterm', title: 'shell', hwnd: fronts.length > 1 ? fronts.shift() : fronts[0] }));
    h.transcribe.mockImplementation(async () => 'hello there');
    void h.controller.handlePress();
    await flush();
    await vi.advanceTimersByTimeAsync(2000);
    h.mic.segment().finalBytes = 1000;
    h.controller.handleRelease();
    await vi.advanceTimersByTimeAsync(2000);
    return h.callsOf('type_text')[0]?.args.targetWindow;
  }

  const panel = (open: boolean) => () => ({ isPanelOpen: () => open, collapseAnswerPanel: async () => undefined, askQuestion: async () => undefined });

  test.each([
    // The overlay (9) had the focus; the window manager moves it to the terminal (4242) a little later.
    { name: 'a panel being read: waits for the focus to leave the overlay', open: true, focus: true, fronts: [9, 9, 9, 4242], target: 4242, asked: 4 },
    { name: 'a focus that never leaves: the overlay after one second', open: true, focus: true, fronts: [9], target: 9, asked: 22 },
    { name: 'an open panel without the focus: the window in front at once', open: true, focus: false, fronts: [77, 4242], target: 77, asked: 1 },
    { name: 'no panel: the window in front at once', open: false, focus: true, fronts: [77, 4242], target: 77, asked: 1 },
  ])('$name', async ({ open, focus, fronts, target, asked }) => {
    const h = harness({ answers: panel(open) });
    h.focus.current = focus;
    expect(await targetOfDictation(h, fronts)).toBe(target);
    expect(h.callsOf('foreground_app')).toHaveLength(asked);
  });
});

describe('foreground capture', () => {
  test('the window in front becomes the target and is classified; the recent list remembers it', async () => {
    const h = await setup();
    h.commands.set('foreground_app', () => ({ exe: 'Slack.exe', title: 'general', hwnd: 77 }));
    await play(h, 'press@0');
    expect(h.controller.view.get().targetApp).toMatchObject({ category: 'chat' });
    expect(h.store.data.get('recent-apps')).toEqual([{ exe: 'slack.exe', name: 'Slack' }]);
  });

  test.each([
    { name: 'auto-style off', settings: { 'auto-style': false } },
    { name: 'failing foreground_app', settings: {}, fail: true },
  ])('$name leaves the category "other"', async ({ settings, fail }) => {
    const h = harness({ settings });
    h.commands.set('foreground_app', () => {
      if (fail) throw 'no window';
      return { exe: 'slack.exe', title: '', hwnd: 77 };
    });
    await play(h, 'press@0');
    expect(h.controller.view.get().targetApp.category).toBe('other');
    expect(h.mic.segment().state).toBe('recording');
  });
});

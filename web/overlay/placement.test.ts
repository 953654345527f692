import { describe, expect, it, vi } from 'vitest';
import { memoryStore } from '../shell/testing/memoryStore';
import {
  createPlacementController,
  normalizeOverlayPosition,
  overlayPositionArgs,
  overlaySideFor,
  type OverlayPosition,
} from './placement';

describe('position setting', () => {
  it.each([
    [{ mode: 'free', x: 10.5, y: -3.5 }, { mode: 'free', x: 11, y: -3 }],
    [{ mode: 'free', x: 2.5, y: -2.5 }, { mode: 'free', x: 3, y: -2 }],
    [{ mode: 'top', x: 5, y: 5 }, { mode: 'top' }],
    [{ mode: 'free', x: '5', y: 5 }, { mode: 'free' }],
    [{ mode: 'free', x: 5 }, { mode: 'free' }],
    [{ mode: 'free', x: Infinity, y: 1 }, { mode: 'free' }],
    [{ mode: 'attached' }, { mode: 'attached' }],
    [{ mode: 'Left' }, { mode: 'bottom' }],
    [null, { mode: 'bottom' }],
    ['top', { mode: 'bottom' }],
    [[], { mode: 'bottom' }],
  ])('normalizes %j to %j', (value, expected) => {
    expect(normalizeOverlayPosition(value)).toEqual(expected);
  });

  it.each<[OverlayPosition, unknown]>([
    [{ mode: 'free' }, { mode: 'free', x: null, y: null }],
    [{ mode: 'free', x: 3, y: 4 }, { mode: 'free', x: 3, y: 4 }],
    [{ mode: 'left' }, { mode: 'left', x: null, y: null }],
    [{ mode: 'top', x: 1, y: 2 }, { mode: 'top', x: null, y: null }],
  ])('position_overlay arguments of %j', (position, expected) => {
    expect(overlayPositionArgs(position)).toEqual(expected);
  });

  it.each<[OverlayPosition, unknown, string]>([
    [{ mode: 'left' }, 'bottom', 'bottom'],
    [{ mode: 'left' }, undefined, 'left'],
    [{ mode: 'left' }, 'middle', 'left'],
    [{ mode: 'right' }, null, 'right'],
    [{ mode: 'top' }, undefined, 'top'],
    [{ mode: 'attached' }, undefined, 'bottom'],
    [{ mode: 'free' }, undefined, 'bottom'],
    [{ mode: 'attached' }, 'top', 'top'],
  ])('side of %j with answer %j is %s', (position, answer, side) => {
    expect(overlaySideFor(position, answer)).toBe(side);
  });
});

interface Deferred {
  resolve(value?: unknown): void;
  reject(reason: unknown): void;
}

/** Fake ports: every command waits until the test answers it, so interleavings can be staged. */
function harness(options: { busy?: boolean; stored?: Record<string, unknown>; autoAnswer?: Record<string, unknown> } = {}) {
  const calls: Array<{ name: string; args: unknown }> = [];
  const waiting: Array<Deferred & { name: string }> = [];
  let busy = options.busy ?? false;
  const store = memoryStore(options.stored ?? {});
  const emitted: Array<[string, unknown]> = [];
  const logged: unknown[] = [];
  const errors: unknown[][] = [];
  const showWindow = vi.fn(async () => undefined);
  const auto = options.autoAnswer;
  const controller = createPlacementController({
    invoke: (name, args) => {
      calls.push({ name, args });
      if (auto && name in auto) {
        const answer = auto[name];
        return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer);
      }
      return new Promise((resolve, reject) => waiting.push({ name, resolve, reject }));
    },
    emit: async (name, payload) => void emitted.push([name, payload]),
    store,
    isBusy: () => busy,
    showWindow,
    logDiagnostic: async (entry) => void logged.push(entry),
    console: { error: (...args) => void errors.push(args) },
  });
  const answerNext = async (name: string, value?: unknown, fail = false) => {
    const i = waiting.findIndex((w) => w.name === name);
    if (i < 0) throw new Error(`no pending ${name}; pending: ${waiting.map((w) => w.name).join()}`);
    const [w] = waiting.splice(i, 1);
    if (fail) w.reject(value);
    else w.resolve(value);
    await flush();
  };
  return {
    controller,
    calls,
    names: () => calls.map((c) => c.name),
    answerNext,
    setBusy: (b: boolean) => (busy = b),
    store,
    emitted,
    logged,
    errors,
    showWindow,
  };
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

describe('following the setting', () => {
  it('takes the stored position in "main" and a change event as it comes', async () => {
    const h = harness({ stored: { 'overlay-position': { mode: 'right' } } });
    await h.controller.loadStoredPosition();
    expect(h.controller.getView()).toMatchObject({ position: { mode: 'right' }, side: 'right' });
    h.controller.applyPositionEvent({ value: { mode: 'free', x: 1.5, y: 2 } });
    expect(h.controller.getView()).toMatchObject({ position: { mode: 'free', x: 2, y: 2 }, side: 'bottom' });
  });

  it('a change that arrives before the stored position was read wins over it', async () => {
    const h = harness({ stored: { 'overlay-position': { mode: 'top' } } });
    h.controller.applyPositionEvent({ value: { mode: 'left' } });
    await h.controller.loadStoredPosition();
    expect(h.controller.getView().position).toEqual({ mode: 'left' });
  });

  it('a failed read keeps the default', async () => {
    const h = harness();
    h.store.failing.add('get');
    await h.controller.loadStoredPosition();
    expect(h.controller.getView()).toMatchObject({ position: { mode: 'bottom' }, side: 'bottom' });
  });
});

describe('placement at a dictation start', () => {
  it('positions with the current position, takes the answered side and shows the window while busy', async () => {
    const h = harness({ busy: true, autoAnswer: { position_overlay: 'top' } });
    h.controller.applyPositionEvent({ value: { mode: 'attached' } });
    await h.controller.placeForDictation();
    expect(h.calls).toEqual([{ name: 'position_overlay', args: { mode: 'attached', x: null, y: null } }]);
    expect(h.controller.getView().side).toBe('top');
    expect(h.showWindow).toHaveBeenCalledTimes(1);
  });

  it('a failed position_overlay is logged, keeps the side and still shows the window', async () => {
    const h = harness({ busy: true, autoAnswer: { position_overlay: new Error('No monitor found') } });
    h.controller.applyPositionEvent({ value: { mode: 'left' } });
    await h.controller.placeForDictation();
    expect(h.controller.getView().side).toBe('left');
    expect(h.logged).toEqual([{ area: 'overlay', message: 'No monitor found' }]);
    expect(h.showWindow).toHaveBeenCalledTimes(1);
  });

  it('does not show the window when the dictation already ended', async () => {
    const h = harness({ busy: false, autoAnswer: { position_overlay: 'bottom' } });
    await h.controller.placeForDictation();
    expect(h.showWindow).not.toHaveBeenCalled();
  });

  it('a failing show is written to the console only', async () => {
    const h = harness({ busy: true, autoAnswer: { position_overlay: 'bottom' } });
    h.showWindow.mockRejectedValueOnce('hidden for good');
    await h.controller.placeForDictation();
    expect(h.errors).toEqual([['Show Window Error: ', 'hidden for good']]);
    expect(h.logged).toEqual([]);
  });
});

describe('interactive placement', () => {
  it('begins: frame at the bottom, position_overlay, then begin_overlay_placement', async () => {
    const h = harness();
    h.controller.applyPositionEvent({ value: { mode: 'right' } });
    const begun = h.controller.beginPlacement();
    expect(h.controller.getView()).toMatchObject({ placing: true, side: 'bottom' });
    await h.answerNext('position_overlay', 'right');
    await h.answerNext('begin_overlay_placement', null);
    await begun;
    expect(h.names()).toEqual(['position_overlay', 'begin_overlay_placement']);
    // The answer of position_overlay is not used while placing.
    expect(h.controller.getView().side).toBe('bottom');
  });

  it('is ignored while busy or already placing, and nothing is kept for later', async () => {
    const h = harness({ busy: true });
    await h.controller.beginPlacement();
    expect(h.calls).toEqual([]);
    h.setBusy(false);
    await flush();
    expect(h.calls).toEqual([]);
    void h.controller.beginPlacement();
    void h.controller.beginPlacement();
    expect(h.names()).toEqual(['position_overlay']);
  });

  it('"Done" stores the window position as "free", saves and broadcasts it', async () => {
    const h = harness();
    void h.controller.beginPlacement();
    await h.answerNext('position_overlay', 'bottom');
    await h.answerNext('begin_overlay_placement', null);
    const done = h.controller.finishPlacement();
    expect(h.controller.getView().placing).toBe(false);
    await h.answerNext('end_overlay_placement', [812.5, -40]);
    await done;
    expect(h.calls.at(-1)).toEqual({ name: 'end_overlay_placement', args: undefined });
    const position = { mode: 'free', x: 813, y: -40 };
    expect(h.store.data.get('overlay-position')).toEqual(position);
    expect(h.store.saves).toHaveLength(1);
    expect(h.emitted).toEqual([['overlay-position-changed', { value: position }]]);
  });

  it('a failed position read on "Done" stores nothing and is logged', async () => {
    const h = harness({ autoAnswer: { end_overlay_placement: new Error('Overlay window not found') } });
    await h.controller.finishPlacement();
    expect(h.store.data.has('overlay-position')).toBe(false);
    expect(h.emitted).toEqual([]);
    expect(h.logged).toEqual([{ area: 'overlay', message: 'Overlay window not found' }]);
  });

  it('a dictation starting during position_overlay cancels: the frame goes, the window hides, then the dictation places', async () => {
    const h = harness();
    void h.controller.beginPlacement();
    h.setBusy(true);
    const dictation = h.controller.placeForDictation();
    expect(h.controller.getView().placing).toBe(false);
    await h.answerNext('end_overlay_placement', [0, 0]);
    await h.answerNext('position_overlay', 'bottom'); // the placement's own call
    await h.answerNext('position_overlay', 'bottom'); // the dictation's
    await dictation;
    expect(h.names()).toEqual(['position_overlay', 'end_overlay_placement', 'position_overlay']);
    expect(h.calls[1].args).toBeUndefined();
    expect(h.showWindow).toHaveBeenCalledTimes(1);
  });

  it('a dictation starting during begin_overlay_placement leaves the window shown but passive', async () => {
    const h = harness({ autoAnswer: { end_overlay_placement: [0, 0] } });
    const begun = h.controller.beginPlacement();
    await h.answerNext('position_overlay', 'bottom');
    h.setBusy(true);
    await h.controller.cancelPlacement();
    await h.answerNext('begin_overlay_placement', null);
    await begun;
    expect(h.calls.slice(1)).toEqual([
      { name: 'begin_overlay_placement', args: undefined },
      { name: 'end_overlay_placement', args: undefined },
      { name: 'end_overlay_placement', args: { keepVisible: true } },
    ]);
  });

  it('a failure while beginning is logged and cancels the placement', async () => {
    const h = harness({ autoAnswer: { end_overlay_placement: [0, 0] } });
    const begun = h.controller.beginPlacement();
    await h.answerNext('position_overlay', 'bottom');
    await h.answerNext('begin_overlay_placement', 'Overlay window not found', true);
    await begun;
    expect(h.controller.getView().placing).toBe(false);
    expect(h.logged).toEqual([{ area: 'overlay', message: 'Overlay window not found' }]);
    expect(h.names().at(-1)).toBe('end_overlay_placement');
  });
});

import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { visualizerStyles } from '../../../overlay/visualizer';
import type { SectionId } from '../../sections';
import { previewFrameMs, useVisualizerPreviews, type PreviewClock } from './useVisualizerPreviews';

/** A canvas whose 2D context counts the frames drawn on it (each frame starts with clearRect). */
function countingCanvas() {
  let frames = 0;
  const ctx = new Proxy(
    {},
    {
      get: (_t, prop) => {
        if (prop === 'clearRect') return () => void frames++;
        if (prop === 'createLinearGradient' || prop === 'createRadialGradient') return () => ({ addColorStop: () => undefined });
        return () => undefined;
      },
      set: () => true,
    },
  );
  const canvas = { width: 80, height: 40, getContext: () => ctx } as unknown as HTMLCanvasElement;
  return { canvas, frames: () => frames };
}

function fakeClock() {
  const frames = new Map<number, () => void>();
  let next = 0;
  const sight = new Set<() => void>();
  const clock: PreviewClock & { time: number; shown: boolean; tick(ms: number): void; pending(): number; show(): void } = {
    time: 1000,
    shown: true,
    now: () => clock.time,
    requestFrame: (cb) => {
      frames.set(++next, cb);
      return next;
    },
    cancelFrame: (h) => void frames.delete(h),
    seen: () => clock.shown,
    onSight: (callback) => {
      sight.add(callback);
      return () => void sight.delete(callback);
    },
    /** The window comes into sight: focus or visibility events. */
    show() {
      clock.shown = true;
      sight.forEach((callback) => callback());
    },
    tick(ms) {
      clock.time += ms;
      const due = [...frames.values()];
      frames.clear();
      due.forEach((f) => f());
    },
    pending: () => frames.size,
  };
  return clock;
}

function setup(style: string, activeTab: SectionId = 'recording') {
  const canvases = Object.fromEntries(visualizerStyles.map(({ id }) => [id, countingCanvas()]));
  const clock = fakeClock();
  const state = {
    activeTab,
    visualizerStyle: style,
    previewCanvasRefs: { current: Object.fromEntries(Object.entries(canvases).map(([id, c]) => [id, c.canvas])) },
    previewAnimationIdRef: { current: null as number | null },
  };
  const hook = renderHook((props: typeof state) => useVisualizerPreviews(props, clock), { initialProps: state });
  const drawn = () => Object.fromEntries(Object.entries(canvases).map(([id, c]) => [id, c.frames()]));
  return { state, clock, hook, drawn };
}

const stills = (except: string, n: number) => Object.fromEntries(visualizerStyles.map(({ id }) => [id, id === except ? n : 1]));

describe('the visualizer previews', () => {
  it('draws the other nine once and animates only the chosen style, at most once per 33 ms', () => {
    const { clock, drawn } = setup('bars');
    expect(drawn()).toEqual(stills('bars', 1));
    clock.tick(16);
    clock.tick(16);
    expect(drawn()).toEqual(stills('bars', 1));
    clock.tick(1); // 33 ms after the first drawing
    expect(drawn()).toEqual(stills('bars', 2));
    for (let i = 0; i < 60; i++) clock.tick(16.7);
    expect(drawn().bars).toBe(2 + Math.floor((60 * 16.7) / 33.4));
    expect(previewFrameMs).toBe(33);
  });

  it('draws nothing and asks for no frames while the window is hidden or unfocused; coming into sight goes on at once', () => {
    const { clock, drawn } = setup('wave');
    clock.shown = false;
    clock.tick(50);
    expect(clock.pending()).toBe(0);
    for (let i = 0; i < 10; i++) clock.tick(50);
    expect(drawn()).toEqual(stills('wave', 1));
    clock.show();
    expect(drawn().wave).toBe(2);
    expect(clock.pending()).toBe(1);
    // A second sight event while it runs starts no second loop.
    clock.show();
    expect(clock.pending()).toBe(1);
    clock.tick(40);
    expect(drawn().wave).toBe(3);
  });

  it('a style change redraws the stills and animates the new style; leaving the section cancels the frame request', () => {
    const { state, clock, hook, drawn } = setup('wave');
    hook.rerender({ ...state, visualizerStyle: 'aurora' });
    // Every still drawn a second time; aurora's first animated frame at once.
    expect(Object.values(drawn())).toEqual(Array(10).fill(2));
    clock.tick(40);
    expect(drawn().aurora).toBe(3);
    expect(drawn().wave).toBe(2);
    hook.rerender({ ...state, visualizerStyle: 'aurora', activeTab: 'toggles' });
    expect(clock.pending()).toBe(0);
    expect(state.previewAnimationIdRef.current).toBeNull();
    clock.tick(100);
    clock.show();
    expect(drawn().aurora).toBe(3);
  });

  it('does nothing on another section and skips a canvas that does not exist', () => {
    const other = setup('wave', 'history');
    expect(Object.values(other.drawn()).every((n) => n === 0)).toBe(true);
    expect(other.clock.pending()).toBe(0);
    const { state, clock, hook, drawn } = setup('pulse');
    state.previewCanvasRefs.current.pulse = null as unknown as HTMLCanvasElement;
    hook.rerender({ ...state, visualizerStyle: 'wave' });
    hook.rerender({ ...state, visualizerStyle: 'pulse' });
    clock.tick(40);
    expect(drawn().pulse).toBe(1);
  });
});

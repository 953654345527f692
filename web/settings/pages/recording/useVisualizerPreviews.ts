// The Recording page's style previews: every style but the chosen one drawn once as a still, the
// chosen one animated with synthetic frames, at most one drawing per 33 ms and none while the
// window is hidden or has no focus (the frame requests rest until it comes into sight again).
// Installed by the settings state; runs while "recording" is shown.
import { useEffect } from 'react';
import {
  createVisualizerState,
  demoVisualizerFrame,
  drawVisualizer,
  normalizeVisualizerStyle,
  visualizerStyles,
  type VisualizerContext,
} from '../../../overlay/visualizer';
import type { SettingsState } from '../../state/useSettingsState';

/** The shortest time between two drawings of the animated preview. */
export const previewFrameMs = 33;

export interface PreviewClock {
  now: () => number;
  requestFrame: (callback: () => void) => number;
  cancelFrame: (handle: number) => void;
  /** Whether drawing would be seen: the document is shown and the window has the focus. */
  seen: () => boolean;
  /** Calls back when the window may have come into sight (focus, visibility); answers the unsubscription. */
  onSight: (callback: () => void) => () => void;
}

export const browserClock: PreviewClock = {
  now: () => performance.now(),
  requestFrame: (callback) => requestAnimationFrame(callback),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
  seen: () => !document.hidden && document.hasFocus(),
  onSight: (callback) => {
    window.addEventListener('focus', callback);
    document.addEventListener('visibilitychange', callback);
    return () => {
      window.removeEventListener('focus', callback);
      document.removeEventListener('visibilitychange', callback);
    };
  },
};

type PreviewState = Pick<SettingsState, 'activeTab' | 'visualizerStyle' | 'previewCanvasRefs' | 'previewAnimationIdRef'>;

function contextOf(canvas: HTMLCanvasElement | null | undefined): { ctx: VisualizerContext; w: number; h: number } | null {
  const ctx = canvas?.getContext('2d');
  return canvas && ctx ? { ctx: ctx as unknown as VisualizerContext, w: canvas.width, h: canvas.height } : null;
}

export function useVisualizerPreviews(state: PreviewState, clock: PreviewClock = browserClock): void {
  const { activeTab, visualizerStyle, previewCanvasRefs, previewAnimationIdRef } = state;
  useEffect(() => {
    if (activeTab !== 'recording') return undefined;
    const chosen = normalizeVisualizerStyle(visualizerStyle);
    const t0 = clock.now();
    for (const { id } of visualizerStyles) {
      if (id === chosen) continue;
      const target = contextOf(previewCanvasRefs.current[id]);
      if (target) drawVisualizer(target.ctx, target.w, target.h, id, demoVisualizerFrame(t0), createVisualizerState());
    }

    const memory = createVisualizerState();
    let last: number | null = null;
    // While nothing would be seen the loop rests instead of waking every display frame; coming
    // into sight starts it again.
    let resting = false;
    const frame = () => {
      if (!clock.seen()) {
        resting = true;
        previewAnimationIdRef.current = null;
        return;
      }
      previewAnimationIdRef.current = clock.requestFrame(frame);
      const time = clock.now();
      if (last !== null && time - last < previewFrameMs) return;
      const target = contextOf(previewCanvasRefs.current[chosen]);
      if (!target) return;
      last = time;
      drawVisualizer(target.ctx, target.w, target.h, chosen, demoVisualizerFrame(time), memory);
    };
    const stopSight = clock.onSight(() => {
      if (!resting || !clock.seen()) return;
      resting = false;
      frame();
    });
    frame();
    return () => {
      stopSight();
      if (previewAnimationIdRef.current !== null) clock.cancelFrame(previewAnimationIdRef.current);
      previewAnimationIdRef.current = null;
    };
  }, [activeTab, visualizerStyle, previewCanvasRefs, previewAnimationIdRef, clock]);
}

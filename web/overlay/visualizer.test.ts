import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  createOverlayDrawLoop,
  createVisualizerState,
  demoVisualizerFrame,
  drawVisualizer,
  normalizeVisualizerStyle,
  visualizerStyles,
  type VisualizerFrame,
} from './visualizer';
import { recordingContext, type RecordingContext } from './visualizerTesting';

const W = 80;
const H = 40;

function frame(freq: number[] | Uint8Array, time = 0, wave: number[] = []): VisualizerFrame {
  return { freq: Uint8Array.from(freq), wave: Uint8Array.from(wave), time };
}

const bins = (fn: (k: number) => number, n = 32) => Array.from({ length: n }, (_, k) => fn(k));

function draw(style: unknown, f: VisualizerFrame, ctx: RecordingContext = recordingContext(), state = createVisualizerState()) {
  drawVisualizer(ctx, W, H, style, f, state);
  return ctx;
}

afterEach(() => vi.restoreAllMocks());

describe('drawVisualizer, common frame', () => {
  it.each(visualizerStyles.map((s) => s.id))('"%s" clears first, draws something and leaves no glow behind', (id) => {
    const ctx = draw(id, demoVisualizerFrame(1234), recordingContext());
    expect(ctx.calls[0]).toMatchObject({ op: 'clearRect', args: [0, 0, W, H] });
    expect(ctx.calls.some((c) => ['stroke', 'fill', 'fillRect'].includes(c.op))).toBe(true);
    expect(ctx.shadowBlur).toBe(0);
    expect(ctx.shadowColor).toBe('transparent');
    expect(ctx.globalCompositeOperation).toBe('source-over');
  });

  it.each([['nonsense'], [undefined], [null], ['Wave']])('style %j draws "wave"', (style) => {
    vi.spyOn(Math, 'random').mockReturnValue(0.3);
    const f = demoVisualizerFrame(500);
    expect(draw(style, f).calls).toEqual(draw('wave', f).calls);
  });

  it('normalizes only exact ids', () => {
    expect(normalizeVisualizerStyle('led')).toBe('led');
    expect(normalizeVisualizerStyle('LED')).toBe('wave');
    expect(normalizeVisualizerStyle(3)).toBe('wave');
  });
});

describe('drawVisualizer, styles', () => {
  it('"wave": three lines, the first glowing; an empty frame keeps them within one pixel of the middle', () => {
    const ctx = draw('wave', frame([], 777));
    const strokes = ctx.ops('stroke');
    expect(strokes.map((s) => [s.strokeStyle, s.lineWidth, s.shadowBlur])).toEqual([
      ['rgba(0, 255, 255, 1)', 3, 12],
      ['rgba(255, 0, 255, 0.6)', 2, 0],
      ['rgba(0, 100, 255, 0.6)', 1, 0],
    ]);
    const points = [...ctx.ops('moveTo'), ...ctx.ops('lineTo')];
    expect(points).toHaveLength(3 * W);
    for (const p of points) expect(Math.abs((p.args[1] as number) - H / 2)).toBeLessThanOrEqual(1);
    // The ends stay on the middle line.
    expect(ctx.ops('moveTo')[0].args).toEqual([0, H / 2]);
  });

  it('"wave": a loud frame swings the first line further than the quieter ones', () => {
    const ctx = draw('wave', frame(bins(() => 255), 0));
    const lineTos = ctx.ops('lineTo');
    const spread = (from: number) =>
      Math.max(...lineTos.slice(from, from + W - 1).map((c) => Math.abs((c.args[1] as number) - H / 2)));
    expect(spread(0)).toBeGreaterThan(spread(W - 1));
    expect(spread(W - 1)).toBeGreaterThan(spread(2 * (W - 1)));
    expect(spread(0)).toBeLessThanOrEqual(H / 2.2 + 1);
  });

  it('"bars": 13 bars 6 px apart reading bins 0, 2, ... 24 on 32 bins', () => {
    // Bin k holds 10k, so each bar's height gives back the bin it read.
    const ctx = draw('bars', frame(bins((k) => 10 * k)));
    const rects = ctx.ops('fillRect');
    expect(rects.map((r) => r.args[0])).toEqual(bins((i) => 6 * i, 13));
    const readBins = rects.map((r) => {
      const height = r.args[3] as number;
      return height === 2 ? 0 : Math.round((height / (H * 0.8)) * 255) / 10;
    });
    expect(readBins).toEqual(bins((i) => 2 * i, 13));
    expect(rects[0].fillStyle).toBe('hsla(180, 100%, 60%, 0.8)');
    expect(rects.every((r) => r.args[2] === 4 && r.shadowBlur === 8)).toBe(true);
  });

  it('"pulse": an empty frame gives a disc of 0.2 h; a full one 0.7 h under a smaller white core', () => {
    const quiet = draw('pulse', frame([])).ops('arc');
    expect(quiet.map((a) => a.args[2])).toEqual([0.2 * H, 0.2 * H]);
    const loud = draw('pulse', frame(bins(() => 255)));
    expect(loud.ops('arc').map((a) => a.args[2])).toEqual([0.2 * H + 0.5 * H, 0.2 * H + 0.3 * 0.5 * H]);
    expect(loud.ops('fill').map((f) => [f.fillStyle, f.shadowBlur])).toEqual([
      ['rgba(0, 255, 255, 0.8)', 15],
      ['rgba(255, 255, 255, 0.9)', 0],
    ]);
  });

  it('"line": jitters only in the middle span by the level, ends on the middle line', () => {
    vi.spyOn(Math, 'random').mockReturnValue(1);
    const ctx = draw('line', frame(bins(() => 255)));
    const ys = ctx.ops('lineTo').map((c) => (c.args[1] as number) - H / 2);
    expect(ys).toHaveLength(20);
    // Offsets are (1 - 0.5) * a: 0.5 outside 4 < k < 16, 0.375 * 1 * 40 / 2 = 7.5 inside, 0 at k = 20.
    expect(ys.slice(0, 4)).toEqual([0.5, 0.5, 0.5, 0.5]);
    expect(ys.slice(4, 15).every((y) => y === 7.5)).toBe(true);
    expect(ys[19]).toBe(0);
    expect(ctx.ops('lineTo')[19].args[0]).toBe(W);
  });

  it('"mirror": 8 mirrored pairs reading bins 0, 2, 5, 8, 11, 13, 16, 19 (m = 22)', () => {
    const ctx = draw('mirror', frame(bins((k) => 7 * k + 20)));
    const bars = ctx.ops('roundRect');
    expect(bars).toHaveLength(16);
    const readBins = bars
      .filter((_, i) => i % 2 === 0)
      .map((b) => Math.round(((b.args[3] as number) / (0.92 * H)) * 255 - 20) / 7);
    expect(readBins.map((x) => Math.round(x) + 0)).toEqual([0, 2, 5, 8, 11, 13, 16, 19]);
    // The pair of bin 0 stands on both sides of the centre.
    const c = W / 16;
    const bw = 0.6 * c;
    expect(bars[0].args[0]).toBeCloseTo(W / 2 + (c - bw) / 2);
    expect(bars[1].args[0]).toBeCloseTo(W / 2 - c + (c - bw) / 2);
    expect(ctx.gradients[0].stops).toEqual([
      [0, 'rgba(255, 0, 255, 0.95)'],
      [0.5, 'rgba(0, 255, 255, 1)'],
      [1, 'rgba(255, 0, 255, 0.95)'],
    ]);
  });

  it('"mirror" falls back to plain rectangles where rounded ones are missing', () => {
    const ctx = draw('mirror', frame(bins(() => 100)), recordingContext({ roundRect: false }));
    expect(ctx.ops('fillRect')).toHaveLength(16);
  });

  it.each([
    [255, 5],
    [100, 2],
    [0, 0],
  ])('"led": a bin of %i lights %i of 5 cells', (value, lit) => {
    const ctx = draw('led', frame(bins(() => value)));
    const column = ctx.ops('fillRect').slice(0, 5);
    expect(column.filter((c) => String(c.fillStyle).endsWith('0.95)'))).toHaveLength(lit);
    expect(column.map((c) => c.fillStyle)).toEqual(
      ['0, 255, 255', '0, 255, 255', '0, 255, 255', '255, 200, 60', '255, 70, 90'].map(
        (rgb, r) => `rgba(${rgb}, ${r < lit ? 0.95 : 0.1})`,
      ),
    );
  });

  it('"led": reads bins 0, 2, 4, 7, 9, 12, 14, 16, 19, 21 (m = 24)', () => {
    const expected = [0, 2, 4, 7, 9, 12, 14, 16, 19, 21];
    const freq = bins((k) => (expected.includes(k) ? 255 : 0));
    const cells = draw('led', frame(freq)).ops('fillRect');
    for (let i = 0; i < 10; i++) expect(String(cells[i * 5].fillStyle)).toBe('rgba(0, 255, 255, 0.95)');
  });

  it('"scope": a faint middle line, then the samples with a gain of 2.2 clamped to the canvas', () => {
    const wave = bins((k) => (k === 0 ? 0 : k === 1 ? 255 : 128 + 10), 64);
    const ctx = draw('scope', frame([], 0, wave));
    const strokes = ctx.ops('stroke');
    expect(strokes.map((s) => s.strokeStyle)).toEqual(['rgba(0, 255, 255, 0.15)', 'rgba(120, 255, 200, 1)']);
    const path = [ctx.ops('moveTo')[1], ...ctx.ops('lineTo').slice(1)];
    expect(path).toHaveLength(64);
    expect(path[0].args).toEqual([0, H / 2 - 0.45 * H]);
    expect(path[1].args[1]).toBeCloseTo(H / 2 + 0.45 * H);
    expect(path[2].args[1]).toBeCloseTo(H / 2 + 0.45 * ((10 / 128) * 2.2) * H);
    expect(path[63].args[0]).toBe(W);
    expect(strokes[1].shadowBlur).toBe(10);
  });

  it('"scope" with fewer than two samples draws only the middle line', () => {
    expect(draw('scope', frame([], 0, [128])).ops('stroke')).toHaveLength(1);
  });

  it('"ripple": a steady loud level holds at most 7 rings; silence starts none', () => {
    const state = createVisualizerState();
    const ctx = recordingContext();
    let most = 0;
    for (let t = 0; t < 3000; t += 16) {
      drawVisualizer(ctx, W, H, 'ripple', frame(bins(() => 200), t), state);
      most = Math.max(most, state.ripples.length);
    }
    expect(most).toBeGreaterThan(1);
    expect(most).toBeLessThanOrEqual(7);
    for (let i = 1; i < state.ripples.length; i++) expect(state.ripples[i] - state.ripples[i - 1]).toBeGreaterThan(170);

    const quiet = createVisualizerState();
    drawVisualizer(recordingContext(), W, H, 'ripple', frame([], 5000), quiet);
    expect(quiet.ripples).toEqual([]);
  });

  it('"ripple": rings grow and fade with age; old ones are dropped after 1.1 s', () => {
    const state = createVisualizerState();
    state.ripples = [0, 550, 1000];
    state.lastRipple = 1000;
    const ctx = draw('ripple', frame([], 1100), recordingContext(), state);
    expect(state.ripples).toEqual([550, 1000]);
    const R = Math.hypot(W, H) / 2;
    const rings = ctx.ops('arc').slice(0, 2);
    expect(rings[0].args[2]).toBeCloseTo(3 + 0.5 * R);
    expect(ctx.ops('stroke')[0].strokeStyle).toBe(`rgba(0, 255, 255, ${0.85 * 0.5})`);
    expect(ctx.ops('arc')[2].args[2]).toBe(2.5);
  });

  it('"trail": keeps 27 levels on an 80-wide canvas, one per 45 ms or more, newest at the right', () => {
    const state = createVisualizerState();
    const ctx = recordingContext();
    for (let t = 0; t <= 45 * 40; t += 15) drawVisualizer(ctx, W, H, 'trail', frame([], t), state);
    expect(state.trail).toHaveLength(27);
    expect(state.lastTrail).toBe(45 * 40);

    const last = recordingContext();
    drawVisualizer(last, W, H, 'trail', frame([], 45 * 40 + 10), state);
    const rects = last.ops('fillRect');
    expect(rects).toHaveLength(27);
    expect(rects[26].args).toEqual([W - 3, (H - 1.5) / 2, 2, 1.5]);
    expect(rects[26].shadowBlur).toBe(8);
    expect(rects[0].shadowBlur).toBe(0);
  });

  it('"aurora": three radial blobs added with "lighter", then back to "source-over"', () => {
    const ctx = draw('aurora', frame(bins(() => 255), 2000));
    const fills = ctx.ops('fillRect');
    expect(fills).toHaveLength(3);
    expect(fills.every((f) => f.composite === 'lighter' && f.args.join() === `0,0,${W},${H}`)).toBe(true);
    expect(ctx.gradients.map((g) => [g.kind, g.args[5], g.stops[0][1]])).toEqual([
      ['radial', H * 1.1, 'rgba(0, 255, 230, 0.8999999999999999)'],
      ['radial', H * 1.1, 'rgba(255, 0, 220, 0.8999999999999999)'],
      ['radial', H * 1.1, 'rgba(40, 120, 255, 0.8999999999999999)'],
    ]);
  });
});

describe('demoVisualizerFrame', () => {
  it('at t = 0 gives level 0.45: freq[0] = 83 and samples around 128', () => {
    const f = demoVisualizerFrame(0);
    expect(f.time).toBe(0);
    expect(f.freq).toHaveLength(32);
    expect(f.wave).toHaveLength(64);
    expect(f.freq[0]).toBe(83);
    for (const s of f.wave) expect(Math.abs(s - 128)).toBeLessThanOrEqual(Math.ceil(127 * 0.35 * 0.45));
  });

  it('honours the bin and sample counts and stays in byte range over time', () => {
    for (let t = 0; t < 10_000; t += 333) {
      const f = demoVisualizerFrame(t, 16, 8);
      expect(f.freq).toHaveLength(16);
      expect(f.wave).toHaveLength(8);
      expect(Math.min(...f.freq)).toBeGreaterThan(0);
    }
  });
});

describe('overlay draw loop', () => {
  function loopWithFakes(canvasPresent = true) {
    const ctx = recordingContext();
    const frames: Array<() => void> = [];
    const cancelled: number[] = [];
    let clock = 100;
    const loop = createOverlayDrawLoop({
      canvas: () => (canvasPresent ? { getContext: () => ctx } : null),
      requestFrame: (step) => frames.push(step),
      cancelFrame: (handle) => cancelled.push(handle),
      now: () => (clock += 16),
    });
    const analyser = {
      getByteFrequencyData: vi.fn((a: Uint8Array) => a.fill(255)),
      getByteTimeDomainData: vi.fn((a: Uint8Array) => a.fill(128)),
    };
    return { ctx, frames, cancelled, loop, analyser };
  }

  it('draws a frame per animation frame from 32 bins and 64 samples in the current style', () => {
    const { ctx, frames, loop, analyser } = loopWithFakes();
    loop.start(analyser, 'pulse');
    expect(frames).toHaveLength(1);
    expect(analyser.getByteFrequencyData.mock.calls[0][0]).toHaveLength(32);
    expect(analyser.getByteTimeDomainData.mock.calls[0][0]).toHaveLength(64);
    expect(ctx.ops('arc')[0].args[2]).toBe(0.2 * H + 0.5 * H);
    loop.setStyle('bars');
    frames[0]();
    expect(frames).toHaveLength(2);
    expect(ctx.ops('fillRect')).toHaveLength(13);
  });

  it('stop cancels the pending frame and draws the idle line', () => {
    const { ctx, frames, cancelled, loop, analyser } = loopWithFakes();
    loop.start(analyser);
    const handle = frames.length;
    loop.stop();
    expect(cancelled).toEqual([handle]);
    const last = ctx.calls.slice(-4).map((c) => c.op);
    expect(last).toEqual(['beginPath', 'moveTo', 'lineTo', 'stroke']);
    expect(ctx.calls.at(-1)).toMatchObject({ strokeStyle: 'rgba(0, 255, 255, 0.3)', lineWidth: 2, shadowBlur: 0 });
    expect(loop.style()).toBe('wave');
  });

  it('without a canvas it asks for no further frame', () => {
    const { frames, loop, analyser } = loopWithFakes(false);
    loop.start(analyser, 'led');
    expect(frames).toHaveLength(0);
    expect(loop.style()).toBe('led');
  });

  it('reset gives the next dictation an empty trail', () => {
    const { ctx, frames, loop, analyser } = loopWithFakes();
    loop.start(analyser, 'trail');
    for (let i = 0; i < 10; i++) frames[frames.length - 1]();
    loop.stop();
    loop.reset();
    const before = ctx.calls.length;
    loop.start(analyser);
    expect(ctx.calls.slice(before).filter((c) => c.op === 'fillRect')).toHaveLength(1);
  });
});

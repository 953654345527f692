// The level animation: one frame of one of ten styles on a 2D canvas, synthetic frames for the
// settings previews, and the overlay's draw loop that feeds it from the microphone's analyser.
import type { TextPair } from '../shell/translations';

export type VisualizerStyleId = 'wave' | 'bars' | 'pulse' | 'line' | 'mirror' | 'led' | 'scope' | 'ripple' | 'trail' | 'aurora';

export interface VisualizerStyleInfo {
  id: VisualizerStyleId;
  name: TextPair;
}

/** The styles in display order. */
export const visualizerStyles: readonly VisualizerStyleInfo[] = Object.freeze([
  { id: 'wave', name: { en: 'Synaptic Wave', de: 'Synaptische Welle' } },
  { id: 'bars', name: { en: 'Digital EQ Bars', de: 'Digitale EQ-Balken' } },
  { id: 'pulse', name: { en: 'Orbital Pulse', de: 'Orbitaler Puls' } },
  { id: 'line', name: { en: 'Jitter Line', de: 'Zitterlinie' } },
  { id: 'mirror', name: { en: 'Mirror Spectrum', de: 'Spiegelspektrum' } },
  { id: 'led', name: { en: 'LED Meter', de: 'LED-Pegel' } },
  { id: 'scope', name: { en: 'Oscilloscope', de: 'Oszilloskop' } },
  { id: 'ripple', name: { en: 'Ripples', de: 'Ringe' } },
  { id: 'trail', name: { en: 'Level Trail', de: 'Pegelspur' } },
  { id: 'aurora', name: { en: 'Aurora', de: 'Polarlicht' } },
] as VisualizerStyleInfo[]);

export const defaultVisualizerStyle: VisualizerStyleId = 'wave';

/** The overlay's canvas: drawing buffer and display size, not scaled for the pixel density. */
export const overlayCanvasWidth = 80;
export const overlayCanvasHeight = 40;
/** FFT size 64: 32 frequency bins and 64 time-domain samples. */
export const analyserBins = 32;
export const analyserSamples = 64;

export interface VisualizerFrame {
  /** Frequency levels 0 to 255, lowest frequency first. */
  freq: Uint8Array;
  /** Time-domain samples; 128 is silence. */
  wave: Uint8Array;
  /** Milliseconds on the page's monotonic clock. */
  time: number;
}

/** The animation memory of one canvas; only "ripple" and "trail" use it. */
export interface VisualizerState {
  ripples: number[];
  lastRipple: number;
  trail: number[];
  lastTrail: number;
}

export function createVisualizerState(): VisualizerState {
  return { ripples: [], lastRipple: -1_000_000_000, trail: [], lastTrail: -1_000_000_000 };
}

export function normalizeVisualizerStyle(id: unknown): VisualizerStyleId {
  return visualizerStyles.some((s) => s.id === id) ? (id as VisualizerStyleId) : defaultVisualizerStyle;
}

/** The part of a 2D context the drawing uses; `roundRect` is optional for older engines. */
export type VisualizerContext = Pick<
  CanvasRenderingContext2D,
  | 'clearRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'stroke'
  | 'fill'
  | 'fillRect'
  | 'arc'
  | 'createLinearGradient'
  | 'createRadialGradient'
  | 'globalCompositeOperation'
  | 'shadowBlur'
  | 'shadowColor'
  | 'strokeStyle'
  | 'fillStyle'
  | 'lineWidth'
  | 'lineJoin'
> &
  Partial<Pick<CanvasRenderingContext2D, 'roundRect'>>;

const cyan = 'rgba(0, 255, 255, 1)';
const glowDefault = 'rgba(0, 255, 255, 0.8)';
const TAU = Math.PI * 2;

function glow(ctx: VisualizerContext, blur: number, colour: string = glowDefault): void {
  ctx.shadowBlur = blur;
  ctx.shadowColor = colour;
}

function levelOf(freq: Uint8Array): number {
  if (freq.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < freq.length; i++) sum += freq[i];
  return sum / freq.length / 255;
}

function binAt(freq: Uint8Array, index: number): number {
  return index < freq.length ? freq[index] : 0;
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

function disc(ctx: VisualizerContext, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, TAU);
}

const waveLines = [
  { k: 1, phi: 0, colour: cyan, width: 3, blur: 12 },
  { k: 0.6, phi: Math.PI / 4, colour: 'rgba(255, 0, 255, 0.6)', width: 2, blur: 0 },
  { k: 0.3, phi: Math.PI / 2, colour: 'rgba(0, 100, 255, 0.6)', width: 1, blur: 0 },
] as const;

function drawWave(ctx: VisualizerContext, w: number, h: number, p: number, v: number): void {
  for (const line of waveLines) {
    const amplitude = p * (h / 2.2) * line.k + 1;
    ctx.beginPath();
    for (let x = 0; x < w; x++) {
      const t = x / w;
      const y = Math.sin(4 * Math.PI * t + v + line.phi) * amplitude * Math.sin(Math.PI * t) + h / 2;
      if (x === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.strokeStyle = line.colour;
    ctx.lineWidth = line.width;
    if (line.blur > 0) glow(ctx, line.blur, cyan);
    else glow(ctx, 0);
    ctx.stroke();
  }
}

function drawBars(ctx: VisualizerContext, w: number, h: number, freq: Uint8Array): void {
  const n = Math.floor(w / 6);
  if (n <= 0) return;
  const step = Math.max(1, Math.floor(freq.length / n));
  glow(ctx, 8);
  for (let i = 0; i < n; i++) {
    const height = Math.max(2, (binAt(freq, i * step) / 255) * h * 0.8);
    ctx.fillStyle = `hsla(${180 + (60 * i) / n}, 100%, 60%, 0.8)`;
    ctx.fillRect(6 * i, (h - height) / 2, 4, height);
  }
}

function drawPulse(ctx: VisualizerContext, w: number, h: number, p: number): void {
  const r0 = 0.2 * h;
  const extra = 0.5 * p * h;
  disc(ctx, w / 2, h / 2, r0 + extra);
  ctx.fillStyle = 'rgba(0, 255, 255, 0.8)';
  glow(ctx, 15, cyan);
  ctx.fill();
  glow(ctx, 0);
  disc(ctx, w / 2, h / 2, r0 + 0.3 * extra);
  ctx.fillStyle = 'rgba(255, 255, 255, 0.9)';
  ctx.fill();
}

function drawLine(ctx: VisualizerContext, w: number, h: number, p: number): void {
  const d = w / 20;
  ctx.beginPath();
  ctx.moveTo(0, h / 2);
  for (let k = 1; k <= 20; k++) {
    const a = k > 4 && k < 16 ? 0.375 * p * h : 1;
    const offset = k === 20 ? 0 : (Math.random() - 0.5) * a;
    ctx.lineTo(k * d, h / 2 + offset);
  }
  ctx.strokeStyle = cyan;
  ctx.lineWidth = 2;
  glow(ctx, 8);
  ctx.stroke();
}

function roundedBar(ctx: VisualizerContext, x: number, y: number, width: number, height: number, radius: number): void {
  if (typeof ctx.roundRect === 'function') {
    ctx.beginPath();
    ctx.roundRect(x, y, width, height, radius);
    ctx.fill();
  } else {
    ctx.fillRect(x, y, width, height);
  }
}

function drawMirror(ctx: VisualizerContext, w: number, h: number, freq: Uint8Array): void {
  const pitch = w / 16;
  const bw = Math.max(2, 0.6 * pitch);
  const m = Math.max(1, Math.floor(0.7 * freq.length));
  const gradient = ctx.createLinearGradient(0, 0, 0, h);
  gradient.addColorStop(0, 'rgba(255, 0, 255, 0.95)');
  gradient.addColorStop(0.5, 'rgba(0, 255, 255, 1)');
  gradient.addColorStop(1, 'rgba(255, 0, 255, 0.95)');
  ctx.fillStyle = gradient;
  glow(ctx, 6);
  for (let j = 0; j < 8; j++) {
    const level = binAt(freq, Math.floor((j / 8) * m)) / 255;
    const height = Math.max(2, 0.92 * level * h);
    const top = (h - height) / 2;
    const radius = Math.min(bw / 2, height / 2);
    roundedBar(ctx, w / 2 + j * pitch + (pitch - bw) / 2, top, bw, height, radius);
    roundedBar(ctx, w / 2 - (j + 1) * pitch + (pitch - bw) / 2, top, bw, height, radius);
  }
}

function ledColour(row: number): string {
  if (row === 4) return '255, 70, 90';
  if (row === 3) return '255, 200, 60';
  return '0, 255, 255';
}

function drawLed(ctx: VisualizerContext, w: number, h: number, freq: Uint8Array): void {
  const cw = w / 10;
  const ch = h / 5;
  const g = Math.max(1, 0.14 * cw);
  const m = Math.max(1, Math.floor(0.75 * freq.length));
  for (let i = 0; i < 10; i++) {
    const level = (binAt(freq, Math.floor((i / 10) * m)) / 255) * 1.15;
    const lit = Math.round(5 * level);
    for (let r = 0; r < 5; r++) {
      const colour = ledColour(r);
      const on = r < lit;
      ctx.fillStyle = `rgba(${colour}, ${on ? 0.95 : 0.1})`;
      if (on) glow(ctx, 5, `rgba(${colour}, 0.8)`);
      else glow(ctx, 0);
      ctx.fillRect(i * cw + g, h - (r + 1) * ch + g, cw - 2 * g, ch - 2 * g);
    }
  }
}

function drawScope(ctx: VisualizerContext, w: number, h: number, wave: Uint8Array): void {
  ctx.beginPath();
  ctx.moveTo(0, h / 2);
  ctx.lineTo(w, h / 2);
  ctx.strokeStyle = 'rgba(0, 255, 255, 0.15)';
  ctx.lineWidth = 1;
  ctx.stroke();
  const n = wave.length;
  if (n < 2) return;
  ctx.beginPath();
  for (let k = 0; k < n; k++) {
    const x = (k / (n - 1)) * w;
    const d = clamp(((wave[k] - 128) / 128) * 2.2, -1, 1);
    const y = h / 2 + 0.45 * d * h;
    if (k === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  ctx.strokeStyle = 'rgba(120, 255, 200, 1)';
  ctx.lineWidth = 2;
  ctx.lineJoin = 'round';
  glow(ctx, 10, 'rgba(80, 255, 180, 0.9)');
  ctx.stroke();
}

export const rippleGapMs = 170;
export const rippleLifeMs = 1100;

function drawRipple(ctx: VisualizerContext, w: number, h: number, p: number, now: number, state: VisualizerState): void {
  if (p > 0.3 && now - state.lastRipple > rippleGapMs) {
    state.ripples.push(now);
    state.lastRipple = now;
  }
  // Ripples are in start order: the expired ones are at the front. Pruned in place, nothing allocated.
  while (state.ripples.length > 0 && now - state.ripples[0] >= rippleLifeMs) state.ripples.shift();
  const biggest = Math.hypot(w, h) / 2;
  ctx.lineWidth = 1.5;
  for (const start of state.ripples) {
    const age = (now - start) / rippleLifeMs;
    disc(ctx, w / 2, h / 2, 3 + age * biggest);
    ctx.strokeStyle = `rgba(0, 255, 255, ${0.85 * (1 - age)})`;
    glow(ctx, 6);
    ctx.stroke();
  }
  disc(ctx, w / 2, h / 2, 2.5 + 0.15 * p * h);
  ctx.fillStyle = 'rgba(220, 255, 255, 0.95)';
  glow(ctx, 10, cyan);
  ctx.fill();
}

export const trailStepMs = 45;

function drawTrail(ctx: VisualizerContext, w: number, h: number, p: number, time: number, state: VisualizerState): void {
  const capacity = Math.ceil(w / 3);
  if (time - state.lastTrail >= trailStepMs) {
    state.trail.push(p);
    state.lastTrail = time;
    while (state.trail.length > capacity) state.trail.shift();
  }
  const count = state.trail.length;
  for (let k = 0; k < count; k++) {
    const height = Math.max(1.5, Math.min(1, 1.3 * state.trail[k]) * 0.95 * h);
    const x = w - 3 * (count - k);
    ctx.fillStyle = `rgba(0, 255, 255, ${0.15 + (0.85 * (k + 1)) / count})`;
    if (k === count - 1) glow(ctx, 8, cyan);
    else glow(ctx, 0);
    ctx.fillRect(x, (h - height) / 2, 2, height);
  }
}

const auroraBlobs = [
  { colour: '0, 255, 230', speed: 0.7, phase: 0 },
  { colour: '255, 0, 220', speed: 1.1, phase: 2.1 },
  { colour: '40, 120, 255', speed: 0.5, phase: 4.2 },
] as const;

function drawAurora(ctx: VisualizerContext, w: number, h: number, p: number, time: number): void {
  const s = time / 1000;
  ctx.globalCompositeOperation = 'lighter';
  for (const blob of auroraBlobs) {
    const cx = w / 2 + Math.sin(blob.speed * s + blob.phase) * 0.3 * w;
    const cy = h / 2 + Math.cos(1.3 * blob.speed * s + blob.phase) * 0.15 * h;
    const r = h * (0.4 + 0.7 * p);
    const gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy, r);
    gradient.addColorStop(0, `rgba(${blob.colour}, ${0.3 + 0.6 * p})`);
    gradient.addColorStop(1, `rgba(${blob.colour}, 0)`);
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, w, h);
  }
  ctx.globalCompositeOperation = 'source-over';
}

/** Draws one frame of a style; "ripple" and "trail" update the state. An unknown style draws "wave". */
export function drawVisualizer(
  ctx: VisualizerContext,
  w: number,
  h: number,
  style: unknown,
  frame: VisualizerFrame,
  state: VisualizerState,
): void {
  const p = levelOf(frame.freq);
  const v = frame.time / 200;
  ctx.clearRect(0, 0, w, h);
  ctx.globalCompositeOperation = 'source-over';
  glow(ctx, 0, 'transparent');
  switch (normalizeVisualizerStyle(style)) {
    case 'wave':
      drawWave(ctx, w, h, p, v);
      break;
    case 'bars':
      drawBars(ctx, w, h, frame.freq);
      break;
    case 'pulse':
      drawPulse(ctx, w, h, p);
      break;
    case 'line':
      drawLine(ctx, w, h, p);
      break;
    case 'mirror':
      drawMirror(ctx, w, h, frame.freq);
      break;
    case 'led':
      drawLed(ctx, w, h, frame.freq);
      break;
    case 'scope':
      drawScope(ctx, w, h, frame.wave);
      break;
    case 'ripple':
      drawRipple(ctx, w, h, p, frame.time, state);
      break;
    case 'trail':
      drawTrail(ctx, w, h, p, frame.time, state);
      break;
    case 'aurora':
      drawAurora(ctx, w, h, p, frame.time);
      break;
  }
  glow(ctx, 0, 'transparent');
}

/** The resting canvas: a faint line across the middle. */
export function drawIdleLine(ctx: VisualizerContext, w: number, h: number): void {
  ctx.clearRect(0, 0, w, h);
  ctx.beginPath();
  ctx.moveTo(0, h / 2);
  ctx.lineTo(w, h / 2);
  ctx.strokeStyle = 'rgba(0, 255, 255, 0.3)';
  ctx.lineWidth = 2;
  ctx.shadowBlur = 0;
  ctx.stroke();
}

const roundHalfUp = (x: number) => Math.floor(x + 0.5);

/** A synthetic frame for previews: a level that rises and falls, spread over the bins. */
export function demoVisualizerFrame(t: number, bins = analyserBins, samples = analyserSamples): VisualizerFrame {
  const s = t / 1000;
  const level = clamp(0.45 + 0.35 * Math.sin(5.3 * s) * Math.sin(1.7 * s) + 0.2 * Math.sin(11.1 * s), 0.06, 1);
  const freq = new Uint8Array(Math.max(0, bins));
  for (let k = 0; k < freq.length; k++) {
    const shape = (1 - (0.7 * k) / bins) * (0.6 + 0.4 * Math.abs(Math.sin(0.7 * k + 6 * s)));
    freq[k] = roundHalfUp(255 * Math.min(1, 1.2 * level * shape));
  }
  const wave = new Uint8Array(Math.max(0, samples));
  for (let k = 0; k < wave.length; k++) {
    const b = 0.35 * level * (0.65 * Math.sin(0.45 * k + 20 * s) + 0.35 * Math.sin(1.3 * k + 31 * s));
    wave[k] = roundHalfUp(128 + 127 * clamp(b, -1, 1));
  }
  return { freq, wave, time: t };
}

// --- The overlay's draw loop ------------------------------------------------------------------

/** The analyser as the loop reads it. */
export interface LevelSource {
  getByteFrequencyData(target: Uint8Array): void;
  getByteTimeDomainData(target: Uint8Array): void;
}

export interface CanvasLike {
  getContext(kind: '2d'): VisualizerContext | null;
}

export interface DrawLoopPorts {
  /** The overlay's canvas, or null while it is not rendered. */
  canvas(): CanvasLike | null;
  requestFrame(step: () => void): number;
  cancelFrame(handle: number): void;
  /** The page's monotonic clock in ms. */
  now(): number;
}

export interface OverlayDrawLoop {
  /** A fresh animation memory for a dictation that starts now. */
  reset(): void;
  /** Starts drawing from the analyser; a style id given here becomes the current style. */
  start(analyser: LevelSource, style?: unknown): void;
  /** Cancels the pending frame and draws the idle line. */
  stop(): void;
  /** The current style id, taken as it comes (the drawing maps unknown ids to "wave"). */
  setStyle(style: unknown): void;
  style(): unknown;
  /** Draws the idle line, as at the page's start. */
  drawIdle(): void;
}

export function createOverlayDrawLoop(ports: DrawLoopPorts): OverlayDrawLoop {
  let style: unknown = defaultVisualizerStyle;
  let state = createVisualizerState();
  let analyser: LevelSource | null = null;
  let pending: number | null = null;

  const step = (): void => {
    pending = null;
    const canvas = ports.canvas();
    if (!canvas || !analyser) return;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    const freq = new Uint8Array(analyserBins);
    const wave = new Uint8Array(analyserSamples);
    analyser.getByteFrequencyData(freq);
    analyser.getByteTimeDomainData(wave);
    drawVisualizer(ctx, overlayCanvasWidth, overlayCanvasHeight, style, { freq, wave, time: ports.now() }, state);
    pending = ports.requestFrame(step);
  };

  const loop: OverlayDrawLoop = {
    reset() {
      state = createVisualizerState();
    },
    start(source, nextStyle) {
      if (nextStyle !== undefined) style = nextStyle;
      if (pending !== null) ports.cancelFrame(pending);
      pending = null;
      analyser = source;
      step();
    },
    stop() {
      if (pending !== null) ports.cancelFrame(pending);
      pending = null;
      analyser = null;
      loop.drawIdle();
    },
    setStyle(next) {
      style = next;
    },
    style: () => style,
    drawIdle() {
      const ctx = ports.canvas()?.getContext('2d');
      if (ctx) drawIdleLine(ctx, overlayCanvasWidth, overlayCanvasHeight);
    },
  };
  return loop;
}

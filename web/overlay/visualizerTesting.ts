// A 2D context that records what is drawn, for tests of the level drawing.
import type { VisualizerContext } from './visualizer';

export interface RecordedGradient {
  kind: 'linear' | 'radial';
  args: number[];
  stops: Array<[number, string]>;
}

/** One drawing call with the context's style at that moment. */
export interface DrawCall {
  op: string;
  args: unknown[];
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  shadowBlur: number;
  shadowColor: string;
  composite: string;
}

export interface RecordingContext extends VisualizerContext {
  calls: DrawCall[];
  gradients: RecordedGradient[];
  /** The calls of one kind. */
  ops(name: string): DrawCall[];
}

export function recordingContext(options: { roundRect?: boolean } = {}): RecordingContext {
  const calls: DrawCall[] = [];
  const gradients: RecordedGradient[] = [];
  const ctx = {
    calls,
    gradients,
    fillStyle: '#000' as unknown,
    strokeStyle: '#000' as unknown,
    lineWidth: 1,
    lineJoin: 'miter',
    shadowBlur: 0,
    shadowColor: 'rgba(0, 0, 0, 0)',
    globalCompositeOperation: 'source-over',
    ops: (name: string) => calls.filter((c) => c.op === name),
  } as Record<string, unknown> & { calls: DrawCall[] };
  const record =
    (op: string) =>
    (...args: unknown[]) => {
      calls.push({
        op,
        args,
        fillStyle: ctx.fillStyle,
        strokeStyle: ctx.strokeStyle,
        lineWidth: ctx.lineWidth as number,
        shadowBlur: ctx.shadowBlur as number,
        shadowColor: ctx.shadowColor as string,
        composite: ctx.globalCompositeOperation as string,
      });
    };
  const ops = ['clearRect', 'beginPath', 'moveTo', 'lineTo', 'stroke', 'fill', 'fillRect', 'arc'];
  if (options.roundRect !== false) ops.push('roundRect');
  for (const op of ops) ctx[op] = record(op);
  const gradient = (kind: RecordedGradient['kind']) => (...args: number[]) => {
    const g: RecordedGradient = { kind, args, stops: [] };
    gradients.push(g);
    return { addColorStop: (offset: number, colour: string) => void g.stops.push([offset, colour]), recorded: g };
  };
  ctx.createLinearGradient = gradient('linear');
  ctx.createRadialGradient = gradient('radial');
  return ctx as unknown as RecordingContext;
}

// The level animation over a history row while its recording plays: the overlay's visualizer fed
// from an analyser on the playing audio element.
import { useEffect, useRef } from 'react';
import { createVisualizerState, drawVisualizer } from '../../../overlay/visualizer';

// An element can be routed into an audio graph only once: one analyser per element, kept for it.
const analysers = new WeakMap<HTMLMediaElement, AnalyserNode | null>();

/** The element's level analyser; null when the audio engine cannot be set up (playback goes on without it). */
export function playbackAnalyser(audio: HTMLMediaElement): AnalyserNode | null {
  if (analysers.has(audio)) return analysers.get(audio) ?? null;
  let analyser: AnalyserNode | null = null;
  try {
    const context = new AudioContext();
    analyser = context.createAnalyser();
    analyser.fftSize = 256;
    analyser.smoothingTimeConstant = 0.6;
    context.createMediaElementSource(audio).connect(analyser);
    analyser.connect(context.destination);
    void context.resume().catch(() => undefined);
    let closed = false;
    const close = () => {
      if (closed) return;
      closed = true;
      void context.close().catch(() => undefined);
    };
    for (const name of ['ended', 'pause', 'error']) audio.addEventListener(name, close, { once: true });
  } catch {
    analyser = null;
  }
  analysers.set(audio, analyser);
  return analyser;
}

export function PlaybackVisualizer({ audio, style }: { audio: HTMLMediaElement; style: string }) {
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  // A style change applies to the next frame without starting over.
  const styleRef = useRef(style);
  styleRef.current = style;

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return undefined;
    const fit = () => {
      const box = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      canvas.width = Math.max(1, Math.round(box.width * ratio));
      canvas.height = Math.max(1, Math.round(box.height * ratio));
    };
    fit();
    const watch = typeof ResizeObserver === 'function' ? new ResizeObserver(fit) : null;
    watch?.observe(canvas);

    const analyser = playbackAnalyser(audio);
    const freq = new Uint8Array(analyser ? analyser.frequencyBinCount : 64);
    const wave = new Uint8Array(analyser ? analyser.fftSize : 128).fill(128);
    const memory = createVisualizerState();
    let frame = 0;
    const step = () => {
      if (analyser) {
        analyser.getByteFrequencyData(freq);
        analyser.getByteTimeDomainData(wave);
      }
      drawVisualizer(ctx, canvas.width, canvas.height, styleRef.current, { freq, wave, time: performance.now() }, memory);
      frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => {
      cancelAnimationFrame(frame);
      watch?.disconnect();
    };
  }, [audio]);

  return <canvas ref={canvasRef} data-playback-visualizer="" aria-hidden="true" className="absolute inset-0 h-full w-full" />;
}

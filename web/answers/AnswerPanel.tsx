// The answer inside the overlay window: grows out of the recording box, then reveals the answer
// word by word and keeps growing with it, up to the window's room.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { DRAG_REGION_ATTRIBUTE } from '../shell/dragRegions';
import { AnswerBody } from './AnswerBody';
import type { ChooseText } from '../shell/translations';
import type { AnswerState } from './answerRecords';

export type OverlaySide = 'top' | 'bottom' | 'left' | 'right';

export interface PanelSize {
  width: number;
  height: number;
}

export const panelGrowMs = 340;
export const panelEasing = 'cubic-bezier(0.2, 0.8, 0.2, 1)';
/** The content appears 60 ms before the growth ends. */
export const panelContentDelayMs = 280;
export const panelMinHeight = 96;
export const panelGlow = '0 0 0 1px rgba(34,211,238,0.40), 0 0 6px rgba(34,211,238,0.25), 0 0 14px rgba(34,211,238,0.14)';

/** The largest panel that fits the overlay window at this edge. */
export function panelBounds(anchor: OverlaySide, innerWidth: number, innerHeight: number): PanelSize {
  const sideways = anchor === 'left' || anchor === 'right';
  return { width: Math.min(400, innerWidth - 32), height: innerHeight - (sideways ? 16 : 40) };
}

export function panelSize(expanded: boolean, from: PanelSize, contentHeight: number, bounds: PanelSize): PanelSize {
  if (!expanded) return from;
  return { width: bounds.width, height: Math.max(panelMinHeight, Math.min(contentHeight, bounds.height)) };
}

/** The panel never drops below 0.92 opacity, whatever the overlay's own opacity. */
export function panelBackground(opacity: number): string {
  return `rgba(3, 7, 18, ${Math.max(opacity, 0.92)})`;
}

export interface AnswerPanelProps {
  state: AnswerState;
  from: PanelSize;
  anchor: OverlaySide;
  opacity: number;
  label: ChooseText;
  copied: boolean;
  onCopy: () => void;
  onClose: () => void;
}

function useInnerSize(): PanelSize {
  const [size, setSize] = useState<PanelSize>(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const update = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return size;
}

export function AnswerPanel({
  state,
  from,
  anchor,
  opacity,
  label,
  copied,
  onCopy,
  onClose,
}: AnswerPanelProps) {
  const [expanded, setExpanded] = useState(false);
  const [contentVisible, setContentVisible] = useState(false);
  const [contentHeight, setContentHeight] = useState(from.height);
  const headerRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const inner = useInnerSize();

  useEffect(() => {
    // Two frames at the start size first, so the growth is animated rather than jumped.
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => setExpanded(true));
    });
    const reveal = setTimeout(() => setContentVisible(true), panelContentDelayMs);
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
      clearTimeout(reveal);
    };
  }, []);

  useLayoutEffect(() => {
    const measure = () => {
      const header = headerRef.current?.offsetHeight ?? 0;
      const body = contentRef.current?.scrollHeight ?? 0;
      setContentHeight(header + body + 24);
    };
    measure();
    if (typeof ResizeObserver === 'undefined' || !contentRef.current) return;
    const observer = new ResizeObserver(measure);
    observer.observe(contentRef.current);
    return () => observer.disconnect();
  }, []);

  const size = panelSize(expanded, from, contentHeight, panelBounds(anchor, inner.width, inner.height));
  const transition = `width ${panelGrowMs}ms ${panelEasing}, height ${panelGrowMs}ms ${panelEasing}`;

  return (
    <div
      role="dialog"
      aria-label={label('Answer', 'Antwort')}
      data-answer-panel=""
      className="flex flex-col overflow-hidden rounded-2xl text-gray-200"
      style={{
        width: size.width,
        height: size.height,
        transition,
        background: panelBackground(opacity),
        boxShadow: panelGlow,
      }}
    >
      <div
        ref={headerRef}
        {...{ [DRAG_REGION_ATTRIBUTE]: '' }}
        className="flex shrink-0 items-center gap-2 px-4 pb-1 pt-2"
        style={{ opacity: contentVisible ? 1 : 0, transition: 'opacity 180ms ease-out' }}
      >
        <span {...{ [DRAG_REGION_ATTRIBUTE]: '' }} className="flex-1 select-none text-xs font-semibold tracking-wide text-cyan-300">
          Sottovox
        </span>
        <button
          type="button"
          disabled={state.status !== 'ready'}
          title={label('Copy the whole answer (Ctrl+C)', 'Ganze Antwort kopieren (Strg+C)')}
          onClick={onCopy}
          className="rounded px-2 py-0.5 text-xs text-gray-300 hover:bg-white/10 disabled:cursor-default disabled:opacity-40 disabled:hover:bg-transparent"
        >
          {copied ? label('Copied', 'Kopiert') : label('Copy', 'Kopieren')}
        </button>
        <button
          type="button"
          title={label('Close (Esc)', 'Schließen (Esc)')}
          aria-label={label('Close', 'Schließen')}
          onClick={onClose}
          className="rounded px-1.5 py-0.5 text-xs text-gray-400 hover:bg-white/10 hover:text-gray-100"
        >
          ✕
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 pb-3">
        <div ref={contentRef} style={{ opacity: contentVisible ? 1 : 0, transition: 'opacity 220ms ease-out' }}>
          <AnswerBody state={state} label={label} reveal={contentVisible} />
        </div>
      </div>
    </div>
  );
}

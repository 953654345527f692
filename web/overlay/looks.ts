// How the overlay's recording box looks: the background opacity, which of its parts are shown,
// where the content sits inside the transparent window, and the colours that carry meaning.
import type { CSSProperties } from 'react';
import { readSetting, type StoreHandle } from '../shell/store';
import type { TextPair } from '../shell/translations';
import { limitWarningMs } from './activation';
import type { OverlaySide } from './placement';

export type OverlayElementId = 'frame' | 'status' | 'timer' | 'hints' | 'target' | 'warning';
export type OverlayElements = Record<OverlayElementId, boolean>;

export interface OverlayElementInfo {
  id: OverlayElementId;
  label: TextPair;
}

/** The box's parts in display order, with the labels the settings page shows. */
export const overlayElementList: readonly OverlayElementInfo[] = Object.freeze([
  { id: 'frame', label: { en: 'Frame & background', de: 'Rahmen & Hintergrund' } },
  { id: 'status', label: { en: 'Status (Listening, Refining …)', de: 'Status (Zuhören, Überarbeiten …)' } },
  { id: 'timer', label: { en: 'Hands-free dot & timer', de: 'Freihand-Punkt & Timer' } },
  { id: 'hints', label: { en: 'Key hints (stop / discard)', de: 'Tastenhinweise (Stopp / Verwerfen)' } },
  { id: 'target', label: { en: 'Target app & style', de: 'Zielprogramm & Stil' } },
  { id: 'warning', label: { en: 'Auto-stop warning', de: 'Warnung vor Auto-Stopp' } },
] as OverlayElementInfo[]);

export const defaultOverlayOpacity = 0.8;

export function allOverlayElements(): OverlayElements {
  return { frame: true, status: true, timer: true, hints: true, target: true, warning: true };
}

/** A finite number limited to 0.1 … 1; anything else reads as 0.8. */
export function clampOverlayOpacity(value: unknown): number {
  const n = typeof value === 'number' && Number.isFinite(value) ? value : defaultOverlayOpacity;
  return Math.min(1, Math.max(0.1, n));
}

/** Every part shown unless the value switches it off with a boolean. */
export function normalizeOverlayElements(value: unknown): OverlayElements {
  const result = allOverlayElements();
  if (value === null || typeof value !== 'object') return result;
  const record = value as Record<string, unknown>;
  for (const { id } of overlayElementList) {
    if (typeof record[id] === 'boolean') result[id] = record[id] as boolean;
  }
  return result;
}

/** Where the page's root puts its content inside the window, by the side the overlay sits at. */
export function overlaySideLayout(side: OverlaySide): CSSProperties {
  switch (side) {
    case 'top':
      return { justifyContent: 'flex-start', alignItems: 'center', paddingTop: 24 };
    case 'left':
      return { justifyContent: 'center', alignItems: 'flex-start', paddingLeft: 16 };
    case 'right':
      return { justifyContent: 'center', alignItems: 'flex-end', paddingRight: 16 };
    default:
      return { justifyContent: 'flex-end', alignItems: 'center', paddingBottom: 24 };
  }
}

// Colours. The engine has no oklch(), so the palette's values are given as their sRGB hex.
export const overlayColours = Object.freeze({
  statusText: '#a5f3fc',
  // The status line's glow, 8 px of rgba(165,243,252,0.6) around what it shows. Given as a text
  // shadow on its texts and a box shadow on the dot, which draw the same glow as a drop-shadow
  // filter on the whole line: such a filter would be redrawn at every frame of the dot's
  // animation over the whole line, and in software compositing that costs a sixth of a core.
  statusGlow: '0 0 8px rgba(165,243,252,0.6)',
  dot: '#ff2056',
  halo: '#ff637e',
  elapsed: '#ffccd3',
  amber: '#ffd230',
  grey: '#99a1af',
  lightGrey: '#d1d5dc',
  lightCyan: '#a2f4fd',
  keyCapBorder: '#4a5565',
  keyCapBackground: '#1e2939',
  keyCapText: '#e5e7eb',
});

export const handsFreeGlow =
  '0 0 0 1px rgba(244,63,94,0.45), 0 0 6px rgba(244,63,94,0.28), 0 0 14px rgba(244,63,94,0.16), 0 0 22px rgba(244,63,94,0.08)';
export const normalGlow =
  '0 0 0 1px rgba(34,211,238,0.40), 0 0 6px rgba(34,211,238,0.25), 0 0 14px rgba(34,211,238,0.14), 0 0 22px rgba(34,211,238,0.07)';

/** The recording box: a row of at most 256 px, its look by the "frame" switch. */
export function recordingBoxStyle(frame: boolean, handsFree: boolean, opacity: number): CSSProperties {
  const base: CSSProperties = {
    display: 'flex',
    flexDirection: 'row',
    alignItems: 'center',
    gap: 12,
    maxWidth: 256,
    borderRadius: 16,
    boxSizing: 'border-box',
  };
  if (!frame) return { ...base, padding: 4, background: 'transparent', boxShadow: 'none' };
  return {
    ...base,
    padding: '12px 16px',
    background: `rgba(0, 0, 0, ${clampOverlayOpacity(opacity)})`,
    boxShadow: handsFree ? handsFreeGlow : normalGlow,
    transition: 'background-color 300ms, box-shadow 300ms',
  };
}

/** The warning before the recording limit shows only in hands-free. */
export function isWarningDue(handsFree: boolean, elapsedMs: number): boolean {
  return handsFree && elapsedMs >= limitWarningMs;
}

/** What the box's text column shows; each flag is one row or item. */
export interface BoxRows {
  column: boolean;
  statusLine: boolean;
  dotAndTimer: boolean;
  statusText: boolean;
  hints: boolean;
  readAlong: boolean;
  target: boolean;
  warning: boolean;
}

export interface BoxInputs {
  elements: OverlayElements;
  handsFree: boolean;
  readAlongText: string;
  targetName: string;
  elapsedMs: number;
}

export function boxRows({ elements, handsFree, readAlongText, targetName, elapsedMs }: BoxInputs): BoxRows {
  const dotAndTimer = handsFree && elements.timer;
  const rows = {
    statusLine: elements.status || dotAndTimer,
    dotAndTimer,
    statusText: elements.status,
    hints: handsFree && elements.hints,
    readAlong: handsFree && readAlongText !== '',
    target: targetName !== '' && elements.target,
    warning: isWarningDue(handsFree, elapsedMs) && elements.warning,
  };
  return { ...rows, column: rows.statusLine || rows.hints || rows.readAlong || rows.target || rows.warning };
}

// --- Following the settings ---------------------------------------------------------------------

export interface OverlayLooks {
  opacity: number;
  elements: OverlayElements;
}

export interface LooksState {
  get(): OverlayLooks;
  subscribe(listener: () => void): () => void;
  /** "overlay-opacity-changed" */
  applyOpacityEvent(payload: unknown): void;
  /** "overlay-elements-changed" */
  applyElementsEvent(payload: unknown): void;
  /** Reads both keys once (window "main"); a failed read keeps what is shown. */
  loadStored(store: StoreHandle): Promise<void>;
}

function payloadValue(payload: unknown): unknown {
  return payload !== null && typeof payload === 'object' ? (payload as { value?: unknown }).value : undefined;
}

export function createLooksState(): LooksState {
  let looks: OverlayLooks = { opacity: defaultOverlayOpacity, elements: allOverlayElements() };
  // A broadcast that arrives before the stored value was read is newer than it.
  const arrived = { opacity: false, elements: false };
  const listeners = new Set<() => void>();
  const update = (change: Partial<OverlayLooks>) => {
    looks = { ...looks, ...change };
    for (const listener of [...listeners]) listener();
  };
  const setOpacity = (value: unknown) => update({ opacity: clampOverlayOpacity(value) });
  const setElements = (value: unknown) => update({ elements: normalizeOverlayElements(value) });
  const read = async (
    store: StoreHandle,
    key: 'overlay-opacity' | 'overlay-elements',
    which: keyof typeof arrived,
    apply: (value: unknown) => void,
  ) => {
    let stored: unknown;
    try {
      stored = await readSetting(store, key);
    } catch {
      return; // the default stays
    }
    if (!arrived[which]) apply(stored);
  };
  return {
    get: () => looks,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    applyOpacityEvent(payload) {
      arrived.opacity = true;
      setOpacity(payloadValue(payload));
    },
    applyElementsEvent(payload) {
      arrived.elements = true;
      setElements(payloadValue(payload));
    },
    async loadStored(store) {
      await read(store, 'overlay-opacity', 'opacity', setOpacity);
      await read(store, 'overlay-elements', 'elements', setElements);
    },
  };
}

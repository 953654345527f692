// Where the overlay shows up: the position setting, the side the page draws at, the placement at
// every dictation's start, and interactive placement with the draggable frame.
import type { JsonArgs, Unlisten } from '../shell/bridge';
import type { DiagnosticInput } from '../shell/diagnostics';
import type { EmitPageEvent } from '../shell/settingsRegistry';
import { readSetting, writeSetting, type StoreHandle } from '../shell/store';

export type OverlayPositionMode = 'bottom' | 'top' | 'left' | 'right' | 'attached' | 'free';
export type OverlaySide = 'top' | 'bottom' | 'left' | 'right';

export interface OverlayPosition {
  mode: OverlayPositionMode;
  x?: number;
  y?: number;
}

/** The modes in the order of the settings page's choice list. */
export const overlayPositionModes: readonly OverlayPositionMode[] = Object.freeze([
  'bottom',
  'top',
  'left',
  'right',
  'attached',
  'free',
]);


const sides: readonly OverlaySide[] = ['top', 'bottom', 'left', 'right'];

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** Halves round upward: 2.5 gives 3, -2.5 gives -2. */
const roundHalfUp = (n: number) => Math.floor(n + 0.5);

export function normalizeOverlayPosition(value: unknown): OverlayPosition {
  const record = value !== null && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  const mode = overlayPositionModes.includes(record.mode as OverlayPositionMode) ? (record.mode as OverlayPositionMode) : 'bottom';
  if (mode === 'free' && isFiniteNumber(record.x) && isFiniteNumber(record.y)) {
    return { mode, x: roundHalfUp(record.x), y: roundHalfUp(record.y) };
  }
  return { mode };
}

/** The arguments of `position_overlay`: coordinates only for "free". */
export function overlayPositionArgs(position: OverlayPosition): { mode: OverlayPositionMode; x: number | null; y: number | null } {
  if (position.mode !== 'free') return { mode: position.mode, x: null, y: null };
  return { mode: 'free', x: position.x ?? null, y: position.y ?? null };
}

/** The back end's answer when it is a side; otherwise the side the mode implies ("bottom" for the rest). */
export function overlaySideFor(position: OverlayPosition, answer?: unknown): OverlaySide {
  if (sides.includes(answer as OverlaySide)) return answer as OverlaySide;
  if (position.mode === 'top' || position.mode === 'left' || position.mode === 'right') return position.mode;
  return 'bottom';
}

export interface PlacementView {
  position: OverlayPosition;
  side: OverlaySide;
  /** Switches the page to the placement frame. */
  placing: boolean;
}

export interface PlacementPorts {
  invoke(name: string, args?: JsonArgs): Promise<unknown>;
  emit: EmitPageEvent;
  store: StoreHandle;
  /** The dictation's busy flag. */
  isBusy(): boolean;
  showWindow(): Promise<void>;
  logDiagnostic(entry: DiagnosticInput): Promise<void>;
  console: { error(...args: unknown[]): void };
}

export interface PlacementController {
  getView(): PlacementView;
  subscribe(listener: () => void): () => void;
  /** "overlay-position-changed": takes the payload's value; it wins over a stored value read later. */
  applyPositionEvent(payload: unknown): void;
  /** Reads "overlay-position" once (window "main"); a failed read keeps the default. */
  loadStoredPosition(): Promise<void>;
  /** "overlay-placement": turns the overlay into the draggable frame. */
  beginPlacement(): Promise<void>;
  cancelPlacement(): Promise<void>;
  /** The frame's "Done": stores the window's position as the free position. */
  finishPlacement(): Promise<void>;
  /** At a dictation's start: ends a placement, positions the overlay and shows it while busy. */
  placeForDictation(): Promise<void>;
  isPlacing(): boolean;
}

export function createPlacementController(ports: PlacementPorts): PlacementController {
  let view: PlacementView = { position: { mode: 'bottom' }, side: 'bottom', placing: false };
  // Read by steps that resume after a command, to see whether placement went on meanwhile.
  let placing = false;
  let changeArrived = false;
  const listeners = new Set<() => void>();

  const update = (change: Partial<PlacementView>) => {
    view = { ...view, ...change };
    for (const listener of [...listeners]) listener();
  };
  const setPlacing = (on: boolean) => {
    placing = on;
    update({ placing: on });
  };
  const log = (error: unknown) => {
    void ports.logDiagnostic({ area: 'overlay', message: error }).catch(() => undefined);
  };
  const takePosition = (value: unknown) => {
    const position = normalizeOverlayPosition(value);
    update({ position, side: overlaySideFor(position) });
  };

  const controller: PlacementController = {
    getView: () => view,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    isPlacing: () => placing,

    applyPositionEvent(payload) {
      changeArrived = true;
      const value = payload !== null && typeof payload === 'object' ? (payload as { value?: unknown }).value : undefined;
      takePosition(value);
    },

    async loadStoredPosition() {
      let stored: unknown;
      try {
        stored = await readSetting(ports.store, 'overlay-position');
      } catch {
        return;
      }
      if (!changeArrived) takePosition(stored);
    },

    async beginPlacement() {
      if (ports.isBusy() || placing) return;
      setPlacing(true);
      update({ side: 'bottom' });
      try {
        await ports.invoke('position_overlay', overlayPositionArgs(view.position));
        if (!placing) return;
        await ports.invoke('begin_overlay_placement');
        // A dictation that started meanwhile keeps the window shown, but passive again.
        if (!placing) await ports.invoke('end_overlay_placement', { keepVisible: true });
      } catch (error) {
        log(error);
        if (placing) await controller.cancelPlacement();
      }
    },

    async cancelPlacement() {
      setPlacing(false);
      try {
        await ports.invoke('end_overlay_placement');
      } catch (error) {
        log(error);
      }
    },

    async finishPlacement() {
      setPlacing(false);
      try {
        const answer = await ports.invoke('end_overlay_placement');
        const [x, y] = Array.isArray(answer) ? answer : [];
        const position = normalizeOverlayPosition({ mode: 'free', x, y });
        await writeSetting(ports.store, 'overlay-position', position);
        await ports.emit('overlay-position-changed', { value: position });
      } catch (error) {
        log(error);
      }
    },

    async placeForDictation() {
      if (placing) await controller.cancelPlacement();
      const position = view.position;
      try {
        const answer = await ports.invoke('position_overlay', overlayPositionArgs(position));
        update({ side: overlaySideFor(position, answer) });
      } catch (error) {
        log(error);
      }
      if (!ports.isBusy()) return;
      try {
        await ports.showWindow();
      } catch (error) {
        ports.console.error('Show Window Error: ', error);
      }
    },
  };
  return controller;
}

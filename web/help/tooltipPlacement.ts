// Where a "?" hint's tooltip goes: 1.5rem below the top of its hint, lined up with the hint's left
// or right edge, and moved only as far as it takes to stay inside the window; above the hint when
// it has no room below. Everything is in the window's client pixels.

export interface HintBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export interface TooltipSpot {
  left: number;
  top: number;
  width: number;
  /** A tooltip taller than this scrolls inside itself. */
  maxHeight: number;
}

/** The gap kept between a tooltip and the window's edges. */
export const TOOLTIP_MARGIN = 8;
const TOOLTIP_WIDTH = 256; // 16rem
const BELOW_HINT_TOP = 24; // 1.5rem

/** 16rem, or the window's width less the margins when that is narrower. */
export function tooltipWidth(viewportWidth: number): number {
  return Math.max(0, Math.min(TOOLTIP_WIDTH, viewportWidth - 2 * TOOLTIP_MARGIN));
}

// Into [low, high]; low wins when the range is empty.
const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));

/** The tooltip's place for a hint, the tooltip's height at `tooltipWidth` and the window's size. */
export function placeTooltip(hint: HintBox, height: number, viewport: Viewport, align: 'left' | 'right'): TooltipSpot {
  const width = tooltipWidth(viewport.width);
  const lined = align === 'right' ? hint.right - width : hint.left;
  const left = clamp(lined, TOOLTIP_MARGIN, viewport.width - TOOLTIP_MARGIN - width);

  const maxHeight = Math.max(0, viewport.height - 2 * TOOLTIP_MARGIN);
  const shown = Math.min(height, maxHeight);
  // Above, the tooltip keeps the same distance from the hint as below: its bottom edge lies
  // 1.5rem above the hint's bottom.
  const below = hint.top + BELOW_HINT_TOP;
  const above = hint.bottom - BELOW_HINT_TOP - shown;
  const roomBelow = viewport.height - TOOLTIP_MARGIN - below;
  const roomAbove = hint.bottom - BELOW_HINT_TOP - TOOLTIP_MARGIN;
  let top: number;
  if (shown <= roomBelow) top = below;
  else if (shown <= roomAbove) top = above;
  else top = roomBelow >= roomAbove ? below : above;
  return { left, top: clamp(top, TOOLTIP_MARGIN, viewport.height - TOOLTIP_MARGIN - shown), width, maxHeight };
}

// Drag regions of the frameless answer views: a primary-button press on an element marked with
// data-drag-region moves the window. Presses on anything else inside (buttons) do not.
import type { MouseEvent } from 'react';
import { DRAG_REGION_ATTRIBUTE } from '../shell/dragRegions';

export const dragRegionAttribute = DRAG_REGION_ATTRIBUTE;

export function startDragOnPress(startDragging: () => Promise<void>) {
  return (event: MouseEvent<HTMLElement>): void => {
    if (event.button !== 0) return;
    const target = event.target as Element | null;
    if (!target || typeof target.hasAttribute !== 'function' || !target.hasAttribute(dragRegionAttribute)) return;
    // The press is handled here: the page shell's own drag-region listener must not start a second move.
    event.preventDefault();
    void startDragging().catch((error: unknown) => console.error('Moving the window failed:', error));
  };
}

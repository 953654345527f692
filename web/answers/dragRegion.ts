// Drag regions of the frameless answer views: a primary-button press on an element marked with
// data-drag-region moves the window. Presses on anything else inside (buttons) do not.
import type { MouseEvent } from 'react';

export const dragRegionAttribute = 'data-drag-region';

export function startDragOnPress(startDragging: () => Promise<void>) {
  return (event: MouseEvent<HTMLElement>): void => {
    if (event.button !== 0) return;
    const target = event.target as Element | null;
    if (!target || typeof target.hasAttribute !== 'function' || !target.hasAttribute(dragRegionAttribute)) return;
    void startDragging().catch((error: unknown) => console.error('Moving the window failed:', error));
  };
}

// Drag regions of the frameless windows: a primary-button press inside an element marked with
// data-drag-region moves the page's window. One document-level listener, installed by the page
// shell, serves every page, so a view only marks its elements and never starts a move itself.
//
// Controls inside a region (a Close button in a header) keep their presses unless they are marked
// themselves. A press the page already cancelled (preventDefault) is left alone.

export const DRAG_REGION_ATTRIBUTE = 'data-drag-region';

/** Elements that take presses of their own; the nearest of these or a marked element decides. */
const INTERACTIVE = 'button, input, select, textarea, option, a[href], label, [contenteditable]:not([contenteditable="false"])';
const DECIDING = `[${DRAG_REGION_ATTRIBUTE}], ${INTERACTIVE}`;

/** Whether a press on this target lies in a drag region and not on a control of its own. */
export function isDragRegionPress(target: EventTarget | null): boolean {
  // A press on text reports the text node; its element decides.
  const node = target as Node | null;
  const element = node && node.nodeType === 1 ? (node as Element) : (node?.parentElement ?? null);
  if (!element || typeof element.closest !== 'function') return false;
  const deciding = element.closest(DECIDING);
  return deciding !== null && deciding.hasAttribute(DRAG_REGION_ATTRIBUTE);
}

const installed = new WeakMap<Document, () => void>();

/**
 * Listens for presses on the document and starts the window move for those in drag regions.
 * Installing twice on the same document keeps the first listener. Returns the remover.
 */
export function installDragRegions(doc: Document, startDragging: () => Promise<void>): () => void {
  const existing = installed.get(doc);
  if (existing) return existing;
  // Bubble phase on the document: the page's own handlers (React's root included) run first and
  // may cancel the press.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || event.defaultPrevented) return;
    if (!isDragRegionPress(event.target)) return;
    // The press belongs to the move: it neither takes the focus nor starts a text selection.
    event.preventDefault();
    void startDragging().catch((error: unknown) => console.error('Moving the window failed:', error));
  };
  doc.addEventListener('mousedown', onMouseDown);
  const remove = () => {
    doc.removeEventListener('mousedown', onMouseDown);
    installed.delete(doc);
  };
  installed.set(doc, remove);
  return remove;
}

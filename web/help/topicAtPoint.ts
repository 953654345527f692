// The help topic at a point of the settings window: the anchor (an element with data-help-topic)
// that belongs to the setting under the pointer.

const TOPIC = 'data-help-topic';
const BOUNDARY = 'data-help-boundary';

/** Distance from the point to the rectangle; 0 inside it. */
function distance(x: number, y: number, rect: DOMRect): number {
  const dx = Math.max(rect.left - x, 0, x - rect.right);
  const dy = Math.max(rect.top - y, 0, y - rect.bottom);
  return Math.hypot(dx, dy);
}

/**
 * The help topic of the setting at the point: the nearest anchor in the innermost block around
 * the point that holds one or two anchors; none when that block holds more (the point is not near
 * one setting). The walk stops at the content pane's boundary and at the body.
 */
export function helpTopicAtPoint(x: number, y: number, doc: Document = document): string | null {
  let element: Element | null = doc.elementFromPoint(x, y);
  while (element !== null && element !== doc.body && !element.hasAttribute(BOUNDARY)) {
    const own = element.getAttribute(TOPIC);
    if (own !== null) return own;
    const anchors = [...element.querySelectorAll(`[${TOPIC}]`)];
    if (anchors.length > 2) return null;
    if (anchors.length > 0) {
      let best = anchors[0];
      let bestDistance = distance(x, y, best.getBoundingClientRect());
      for (const anchor of anchors.slice(1)) {
        const d = distance(x, y, anchor.getBoundingClientRect());
        if (d < bestDistance) [best, bestDistance] = [anchor, d];
      }
      return best.getAttribute(TOPIC);
    }
    element = element.parentElement;
  }
  return null;
}

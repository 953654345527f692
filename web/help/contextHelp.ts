// The F1 key's first step: F1 opens the help topic of the setting
// the pointer is on (the frame's own F1 handler then finishes by asking for the search field).
import { useEffect, useRef } from 'react';
import { flushSync } from 'react-dom';
import { helpTopicAtPoint } from './topicAtPoint';

/**
 * Records the pointer position and handles F1's first step: outside a key capture, the topic under
 * the pointer is opened and drawn at once, so the Help page has applied it when the frame's F1
 * handler (the second step) asks for the search field. During a capture the key belongs to the
 * capture: its default is suppressed here and nothing else happens.
 */
export function useHelpKey(openHelp: (topic?: string) => void, capturing: boolean): void {
  const latest = useRef({ openHelp, capturing });
  latest.current = { openHelp, capturing };

  useEffect(() => {
    let pointer: { x: number; y: number } | null = null;
    const onPointerMove = (event: PointerEvent) => {
      pointer = { x: event.clientX, y: event.clientY };
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'F1') return;
      const { capturing: inCapture, openHelp: open } = latest.current;
      if (inCapture) {
        event.preventDefault();
        return;
      }
      // The default stays for the frame's handler, which suppresses it and runs only when it is
      // not suppressed yet (a capture that just ended has suppressed it).
      const topic = pointer === null ? null : helpTopicAtPoint(pointer.x, pointer.y);
      if (topic !== null) flushSync(() => open(topic));
    };
    window.addEventListener('pointermove', onPointerMove, { passive: true });
    // The capture phase: this step runs before the frame's handler on the window.
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('pointermove', onPointerMove);
      window.removeEventListener('keydown', onKeyDown, true);
    };
  }, []);
}

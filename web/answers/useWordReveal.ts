// Shows a text word by word: long answers take about 40 steps, short ones a word per step.
import { useEffect, useMemo, useRef, useState } from 'react';

export const revealIntervalMs = 30;

/** Words and the whitespace runs between them, alternating; an empty text is one empty chunk. */
export function splitChunks(text: string): string[] {
  if (text === '') return [''];
  return text.split(/(\s+)/).filter((chunk) => chunk !== '');
}

/** Chunks added per step. */
export function revealStep(chunkCount: number): number {
  return Math.max(2, Math.ceil(chunkCount / 40));
}

export interface WordReveal {
  visible: string;
  done: boolean;
}

/**
 * reveal undefined: everything at once; false: nothing yet; true: grow every 30 ms. The count is
 * kept when the text changes, so a panel that was showing a pending state keeps its first chunk.
 */
export function useWordReveal(text: string, reveal?: boolean): WordReveal {
  const chunks = useMemo(() => splitChunks(text), [text]);
  const total = chunks.length;
  const [count, setCount] = useState(() => (reveal === undefined ? total : 0));
  const countRef = useRef(count);
  countRef.current = count;

  useEffect(() => {
    if (reveal === undefined) {
      setCount(total);
      return;
    }
    if (reveal === false) {
      setCount(0);
      return;
    }
    if (countRef.current >= total) return;
    const step = revealStep(total);
    const timer = setInterval(() => {
      const next = Math.min(total, countRef.current + step);
      countRef.current = next;
      setCount(next);
      if (next >= total) clearInterval(timer);
    }, revealIntervalMs);
    return () => clearInterval(timer);
  }, [text, reveal, total]);

  const shown = Math.min(count, total);
  return { visible: chunks.slice(0, shown).join(''), done: shown >= total };
}

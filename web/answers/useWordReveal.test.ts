import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { revealStep, splitChunks, useWordReveal } from './useWordReveal';

describe('splitChunks', () => {
  it.each([
    ['', ['']],
    ['one', ['one']],
    ['a b', ['a', ' ', 'b']],
    ['  lead and\n\ntrail ', ['  ', 'lead', ' ', 'and', '\n\n', 'trail', ' ']],
  ])('%j', (text, chunks) => {
    expect(splitChunks(text)).toEqual(chunks);
  });
});

const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(' ');

describe('useWordReveal', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    [200, 5],
    [10, 2],
    [82, 3],
  ])('%i chunks are revealed %i per 30 ms', (chunkCount, step) => {
    expect(revealStep(chunkCount)).toBe(step);
    // Each word with its following space: two chunks.
    const text = `${words(chunkCount / 2)} `;
    const chunks = splitChunks(text);
    expect(chunks).toHaveLength(chunkCount);
    const { result } = renderHook(() => useWordReveal(text, true));
    expect(result.current).toEqual({ visible: '', done: false });
    act(() => void vi.advanceTimersByTime(29));
    expect(result.current.visible).toBe('');
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current.visible).toBe(chunks.slice(0, step).join(''));
    act(() => void vi.advanceTimersByTime(30));
    expect(result.current.visible).toBe(chunks.slice(0, 2 * step).join(''));
    act(() => void vi.advanceTimersByTime(30 * 60));
    expect(result.current).toEqual({ visible: text, done: true });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('shows everything at once without a reveal, and nothing while the reveal is off', () => {
    const { result, rerender } = renderHook(({ reveal }: { reveal?: boolean }) => useWordReveal('a b c', reveal), {
      initialProps: {},
    });
    expect(result.current).toEqual({ visible: 'a b c', done: true });
    rerender({ reveal: false });
    expect(result.current).toEqual({ visible: '', done: false });
  });

  it('keeps the count when the text changes: a pending panel goes on from its first word', () => {
    const { result, rerender } = renderHook(({ text, reveal }: { text: string; reveal?: boolean }) => useWordReveal(text, reveal), {
      initialProps: { text: '' } as { text: string; reveal?: boolean },
    });
    expect(result.current).toEqual({ visible: '', done: true });
    rerender({ text: 'Paris is the capital', reveal: true });
    expect(result.current.visible).toBe('Paris');
    act(() => void vi.advanceTimersByTime(30));
    expect(result.current.visible).toBe('Paris is');
    act(() => void vi.advanceTimersByTime(60));
    expect(result.current).toEqual({ visible: 'Paris is the capital', done: true });
  });

  it('stops its timer when unmounted', () => {
    const { unmount } = renderHook(() => useWordReveal(words(50), true));
    expect(vi.getTimerCount()).toBe(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

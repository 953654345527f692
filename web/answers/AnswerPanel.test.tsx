import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installDragRegions } from '../shell/dragRegions';
import { textChooser } from '../shell/translations';
import { pendingAnswerState, toAnswerState, type AnswerState } from './answerRecords';
import { AnswerPanel, panelBackground, panelBounds, panelSize, type AnswerPanelProps } from './AnswerPanel';

describe('panel size', () => {
  it.each([
    ['bottom', 440, 560, { width: 400, height: 520 }],
    ['top', 300, 560, { width: 268, height: 520 }],
    ['left', 440, 560, { width: 400, height: 544 }],
    ['right', 440, 300, { width: 400, height: 284 }],
  ] as const)('at the %s edge of a %i x %i window the panel may be %o', (anchor, w, h, bounds) => {
    expect(panelBounds(anchor, w, h)).toEqual(bounds);
  });

  it.each([
    ['before expansion: the recording box', false, 30, { width: 240, height: 64 }],
    ['a very short answer: at least 96 px high', true, 40, { width: 400, height: 96 }],
    ['an answer that fits', true, 300, { width: 400, height: 300 }],
    ['a long answer: capped at the window, the body scrolls', true, 5000, { width: 400, height: 520 }],
  ])('%s', (_name, expanded, content, size) => {
    expect(panelSize(expanded, { width: 240, height: 64 }, content, { width: 400, height: 520 })).toEqual(size);
  });

  it('keeps the background at 0.92 even on a fainter overlay', () => {
    expect(panelBackground(0.5)).toBe('rgba(3, 7, 18, 0.92)');
    expect(panelBackground(1)).toBe('rgba(3, 7, 18, 1)');
  });
});

const ready: AnswerState = toAnswerState({
  question: 'Hauptstadt von Frankreich?',
  answer: 'Paris ist die Hauptstadt.',
  error: false,
  askedAt: 5,
  sources: [{ url: 'https://fr.example/paris', title: 'Paris <script>x</script>' }],
});

function renderPanel(over: Partial<AnswerPanelProps> = {}) {
  const props: AnswerPanelProps = {
    state: ready,
    from: { width: 240, height: 64 },
    anchor: 'bottom',
    opacity: 0.8,
    label: textChooser('en'),
    copied: false,
    onCopy: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  const view = render(<AnswerPanel {...props} />);
  return { ...view, props, panel: () => screen.getByRole('dialog') };
}

describe('AnswerPanel', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    Object.assign(window, { innerWidth: 440, innerHeight: 560 });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('grows out of the recording box, then reveals the answer and only then its sources', () => {
    const { panel } = renderPanel();
    expect(panel().style.width).toBe('240px');
    expect(panel().style.height).toBe('64px');
    expect(panel().style.transition).toBe('width 340ms cubic-bezier(0.2, 0.8, 0.2, 1), height 340ms cubic-bezier(0.2, 0.8, 0.2, 1)');
    act(() => void vi.advanceTimersByTime(40));
    expect(panel().style.width).toBe('400px');
    expect(panel().style.height).toBe('96px');
    expect(document.querySelector('[data-answer-text]')?.textContent).toBe('');
    act(() => void vi.advanceTimersByTime(280 - 40));
    act(() => void vi.advanceTimersByTime(30));
    expect(document.querySelector('[data-answer-text]')?.textContent).toBe('Paris ');
    expect(screen.queryByText('Sources')).toBeNull();
    act(() => void vi.advanceTimersByTime(300));
    expect(document.querySelector('[data-answer-text]')?.textContent).toBe(ready.answer);
    const source = screen.getByRole('button', { name: '1. Paris <script>x</script>' });
    expect(source.getAttribute('title')).toBe('https://fr.example/paris');
    expect(document.querySelector('script')).toBeNull();
  });

  it('keeps its instance from pending to ready: the first word shows at once', () => {
    const { rerender, props } = renderPanel({ state: pendingAnswerState('q?', 5, true) });
    act(() => void vi.advanceTimersByTime(300));
    expect(screen.getByText('Searching the web…')).toBeTruthy();
    rerender(<AnswerPanel {...props} state={ready} />);
    expect(document.querySelector('[data-answer-text]')?.textContent).toBe('Paris');
  });

  it.each([
    ['en', 'Answer', 'Copy', 'Copied', 'Copy the whole answer (Ctrl+C)', 'Close', 'Close (Esc)'],
    ['de', 'Antwort', 'Kopieren', 'Kopiert', 'Ganze Antwort kopieren (Strg+C)', 'Schließen', 'Schließen (Esc)'],
  ] as const)('names and tooltips in %s', (language, dialog, copy, copied, copyTip, close, closeTip) => {
    const label = textChooser(language);
    const { rerender, props } = renderPanel({ label });
    expect(screen.getByRole('dialog', { name: dialog })).toBeTruthy();
    expect(screen.getByRole('button', { name: copy }).getAttribute('title')).toBe(copyTip);
    expect(screen.getByRole('button', { name: close }).getAttribute('title')).toBe(closeTip);
    rerender(<AnswerPanel {...props} copied />);
    expect(screen.getByRole('button', { name: copied })).toBeTruthy();
  });

  it('enables Copy only for a ready answer and hands clicks to its callers', () => {
    const { props, rerender } = renderPanel();
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(props.onCopy).toHaveBeenCalledOnce();
    expect(props.onClose).toHaveBeenCalledOnce();
    rerender(<AnswerPanel {...props} state={{ ...ready, status: 'error' }} />);
    expect(screen.getByRole('button', { name: 'Copy' })).toHaveProperty('disabled', true);
  });

  it('moves the window from its header and name, not from its buttons', () => {
    // The page shell's one listener, as the page installs it.
    const startDragging = vi.fn(async () => undefined);
    const removeDragRegions = installDragRegions(document, startDragging);
    renderPanel();
    fireEvent.mouseDown(screen.getByText('Sottovox'), { button: 0 });
    fireEvent.mouseDown(screen.getByText('Sottovox'), { button: 2 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Copy' }), { button: 0 });
    removeDragRegions();
    expect(startDragging).toHaveBeenCalledOnce();
  });
});

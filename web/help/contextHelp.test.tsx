import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useHelpKey } from './contextHelp';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Probe({ openHelp, capturing }: { openHelp: (topic?: string) => void; capturing: boolean }) {
  useHelpKey(openHelp, capturing);
  return (
    <div>
      <span data-help-topic="dictionary" id="anchor" />
    </div>
  );
}

function pressF1(init: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key: 'F1', bubbles: true, cancelable: true, ...init });
  document.body.dispatchEvent(event);
  return event;
}

describe('F1’s first step', () => {
  it('opens the topic under the pointer and leaves the default to the frame’s step', () => {
    const openHelp = vi.fn();
    render(<Probe openHelp={openHelp} capturing={false} />);
    // jsdom has no layout: the hit test is stubbed to answer the anchor.
    document.elementFromPoint = () => document.getElementById('anchor');
    expect(pressF1().defaultPrevented).toBe(false);
    expect(openHelp).not.toHaveBeenCalled(); // the pointer has not moved yet
    window.dispatchEvent(new MouseEvent('pointermove', { clientX: 5, clientY: 5 }));
    const event = pressF1({ shiftKey: true });
    expect(openHelp.mock.calls).toEqual([['dictionary']]);
    expect(event.defaultPrevented).toBe(false);
    pressF1({ key: 'F2' });
    expect(openHelp).toHaveBeenCalledTimes(1);
  });

  it('during a key capture suppresses the default and opens nothing', () => {
    const openHelp = vi.fn();
    render(<Probe openHelp={openHelp} capturing />);
    document.elementFromPoint = () => document.getElementById('anchor');
    window.dispatchEvent(new MouseEvent('pointermove', { clientX: 5, clientY: 5 }));
    expect(pressF1().defaultPrevented).toBe(true);
    expect(openHelp).not.toHaveBeenCalled();
  });
});

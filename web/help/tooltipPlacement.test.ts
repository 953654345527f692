import { describe, expect, it } from 'vitest';
import { placeTooltip, tooltipWidth } from './tooltipPlacement';

// A hint of 18 × 18 whose top-left corner is at (x, y).
const hint = (x: number, y: number) => ({ left: x, top: y, right: x + 18, bottom: y + 18 });
const window900 = { width: 900, height: 700 };

describe('placeTooltip', () => {
  it.each([
    ['below, lined up with the hint’s left edge', hint(300, 100), 140, window900, 'left', { left: 300, top: 124, width: 256, maxHeight: 684 }],
    ['below, lined up with the hint’s right edge', hint(600, 100), 140, window900, 'right', { left: 362, top: 124, width: 256, maxHeight: 684 }],
    ['moved left to keep clear of the right edge', hint(800, 100), 140, window900, 'left', { left: 636, top: 124, width: 256, maxHeight: 684 }],
    ['moved right to keep clear of the left edge', hint(100, 100), 140, window900, 'right', { left: 8, top: 124, width: 256, maxHeight: 684 }],
    ['above when there is no room below', hint(300, 560), 140, window900, 'left', { left: 300, top: 414, width: 256, maxHeight: 684 }],
    ['just fitting below stays below', hint(300, 528), 140, window900, 'left', { left: 300, top: 552, width: 256, maxHeight: 684 }],
    ['room on neither side: the roomier side, pushed inside', hint(300, 100), 200, { width: 900, height: 300 }, 'left', { left: 300, top: 92, width: 256, maxHeight: 284 }],
    ['narrower than 16rem in a narrow window', hint(150, 40), 140, { width: 200, height: 400 }, 'left', { left: 8, top: 64, width: 184, maxHeight: 384 }],
    ['taller than the window: from the top margin, scrolling', hint(300, 50), 500, { width: 900, height: 300 }, 'left', { left: 300, top: 8, width: 256, maxHeight: 284 }],
  ] as const)('%s', (_name, box, height, viewport, align, expected) => {
    expect(placeTooltip(box, height, viewport, align)).toEqual(expected);
  });

  it('the width is 16rem at most and never negative', () => {
    expect([1200, 272, 271, 10].map(tooltipWidth)).toEqual([256, 256, 255, 0]);
  });
});

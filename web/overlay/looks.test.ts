import { describe, expect, it } from 'vitest';
import { memoryStore } from '../shell/testing/memoryStore';
import {
  allOverlayElements,
  boxRows,
  clampOverlayOpacity,
  createLooksState,
  normalizeOverlayElements,
  overlaySideLayout,
  recordingBoxStyle,
  type OverlayElements,
} from './looks';

describe('overlay looks settings', () => {
  it.each([
    [0.05, 0.1],
    [1.5, 1],
    [0.5, 0.5],
    ['0.5', 0.8],
    [null, 0.8],
    [undefined, 0.8],
    [Infinity, 0.8],
    [NaN, 0.8],
  ])('opacity %j reads as %j', (value, expected) => {
    expect(clampOverlayOpacity(value)).toBe(expected);
  });

  it.each([
    [{ timer: false }, { ...allOverlayElements(), timer: false }],
    [{ timer: 'no' }, allOverlayElements()],
    [null, allOverlayElements()],
    ['frame', allOverlayElements()],
    [{ frame: false, status: false, extra: false }, { ...allOverlayElements(), frame: false, status: false }],
  ])('elements %j', (value, expected) => {
    expect(normalizeOverlayElements(value)).toEqual(expected);
  });
});

describe('content placement inside the window', () => {
  it.each([
    ['bottom', { justifyContent: 'flex-end', alignItems: 'center', paddingBottom: 24 }],
    ['top', { justifyContent: 'flex-start', alignItems: 'center', paddingTop: 24 }],
    ['left', { justifyContent: 'center', alignItems: 'flex-start', paddingLeft: 16 }],
    ['right', { justifyContent: 'center', alignItems: 'flex-end', paddingRight: 16 }],
  ] as const)('side %s', (side, expected) => {
    expect(overlaySideLayout(side)).toEqual(expected);
  });
});

describe('recording box', () => {
  it('with the frame: opacity background and the glow of the mode; without: 4 px padding and nothing else', () => {
    expect(recordingBoxStyle(true, false, 0.5)).toMatchObject({ background: 'rgba(0, 0, 0, 0.5)', padding: '12px 16px' });
    expect(String(recordingBoxStyle(true, true, 0.8).boxShadow)).toContain('rgba(244,63,94,0.45)');
    expect(String(recordingBoxStyle(true, false, 0.8).boxShadow)).toContain('rgba(34,211,238,0.40)');
    expect(recordingBoxStyle(false, true, 0.8)).toMatchObject({ padding: 4, background: 'transparent', boxShadow: 'none' });
  });

  const off: OverlayElements = { frame: false, status: false, timer: false, hints: false, target: false, warning: false };
  const base = { elements: allOverlayElements(), handsFree: false, readAlongText: '', targetName: '', elapsedMs: 0 };

  it.each([
    ['every element off, key held: the canvas alone', { ...base, elements: off }, { column: false }],
    ['every element off, hands-free with read-along: only the read-along', { ...base, elements: off, handsFree: true, readAlongText: 'hi' }, { column: true, readAlong: true, statusLine: false }],
    ['status off, timer on, held: no status line', { ...base, elements: { ...allOverlayElements(), status: false } }, { statusLine: false, dotAndTimer: false }],
    ['status off, timer on, hands-free: dot and timer only', { ...base, handsFree: true, elements: { ...allOverlayElements(), status: false } }, { statusLine: true, dotAndTimer: true, statusText: false }],
    ['held: hints and read-along only in hands-free', { ...base, readAlongText: 'x' }, { hints: false, readAlong: false, statusLine: true }],
    ['target known', { ...base, targetName: 'Slack' }, { target: true }],
    ['target known but switched off', { ...base, targetName: 'Slack', elements: { ...allOverlayElements(), target: false } }, { target: false }],
    ['28:59 in hands-free: no warning yet', { ...base, handsFree: true, elapsedMs: 1_739_999 }, { warning: false }],
    ['29:00 in hands-free: the warning', { ...base, handsFree: true, elapsedMs: 1_740_000 }, { warning: true }],
    ['29:00 while held: no warning', { ...base, elapsedMs: 1_740_000 }, { warning: false }],
    ['warning due but switched off', { ...base, handsFree: true, elapsedMs: 1_740_000, elements: { ...allOverlayElements(), warning: false } }, { warning: false }],
  ])('%s', (_name, inputs, expected) => {
    expect(boxRows(inputs)).toMatchObject(expected);
  });
});

describe('following the looks settings', () => {
  it('reads both keys through the normalisers; broadcasts replace them', async () => {
    const looks = createLooksState();
    await looks.loadStored(memoryStore({ 'overlay-opacity': 0.05, 'overlay-elements': { hints: false } }));
    expect(looks.get()).toEqual({ opacity: 0.1, elements: { ...allOverlayElements(), hints: false } });
    looks.applyOpacityEvent({ value: 'x' });
    looks.applyElementsEvent({ value: null });
    expect(looks.get()).toEqual({ opacity: 0.8, elements: allOverlayElements() });
  });

  it('a broadcast that arrived before the read wins; a failed read keeps what is shown', async () => {
    const looks = createLooksState();
    looks.applyOpacityEvent({ value: 0.3 });
    const store = memoryStore({ 'overlay-opacity': 0.9, 'overlay-elements': { frame: false } });
    store.failing.add('get:overlay-elements');
    await looks.loadStored(store);
    expect(looks.get()).toEqual({ opacity: 0.3, elements: allOverlayElements() });
  });
});

import { describe, expect, test } from 'vitest';
import { deepFreeze } from '../ai/testSupport';
import {
  activationDefaults,
  boundedSetting,
  formatElapsed,
  formatHotkey,
  holdLatchReached,
  hotkeyModifiers,
  joinTranscripts,
  limitWarningMs,
  normalizeActivation,
  packTranscripts,
  releaseDecision,
  shouldCutSegment,
  signalLevel,
  tailText,
  type ActivationSettings,
} from './activation';

describe('normalizeActivation', () => {
  test.each<[string, unknown, ActivationSettings]>([
    ['nothing', undefined, { mode: 'hybrid', tapThresholdMs: 700, holdLatchMs: 0, modifierLatchMs: 500 }],
    ['null', null, { mode: 'hybrid', tapThresholdMs: 700, holdLatchMs: 0, modifierLatchMs: 500 }],
    ['a text', 'hold', { mode: 'hybrid', tapThresholdMs: 700, holdLatchMs: 0, modifierLatchMs: 500 }],
    ['mode in capitals', { mode: 'HOLD' }, { mode: 'hybrid', tapThresholdMs: 700, holdLatchMs: 0, modifierLatchMs: 500 }],
    ['hold', { mode: 'hold' }, { mode: 'hold', tapThresholdMs: 700, holdLatchMs: 0, modifierLatchMs: 500 }],
    ['tap below range', { tapThresholdMs: 150 }, { ...activationDefaults }],
    ['tap above range', { tapThresholdMs: 6000 }, { ...activationDefaults }],
    ['tap rounds half up', { tapThresholdMs: 1234.5 }, { ...activationDefaults, tapThresholdMs: 1235 }],
    ['tap numeric text', { tapThresholdMs: '1500' }, { ...activationDefaults, tapThresholdMs: 1500 }],
    ['tap bounds inclusive', { tapThresholdMs: 200 }, { ...activationDefaults, tapThresholdMs: 200 }],
    ['tap empty text', { tapThresholdMs: '' }, { ...activationDefaults }],
    ['hold latch 0 is off', { holdLatchMs: 0 }, { ...activationDefaults, holdLatchMs: 0 }],
    ['hold latch 999', { holdLatchMs: 999 }, { ...activationDefaults, holdLatchMs: 0 }],
    ['hold latch 1000', { holdLatchMs: 1000 }, { ...activationDefaults, holdLatchMs: 1000 }],
    ['hold latch 600001', { holdLatchMs: 600001 }, { ...activationDefaults, holdLatchMs: 0 }],
    ['modifier latch 0 is off', { modifierLatchMs: 0 }, { ...activationDefaults, modifierLatchMs: 0 }],
    ['modifier latch 99', { modifierLatchMs: 99 }, { ...activationDefaults, modifierLatchMs: 500 }],
    ['modifier latch text "0"', { modifierLatchMs: '0' }, { ...activationDefaults, modifierLatchMs: 500 }],
    ['modifier latch text "800"', { modifierLatchMs: '800' }, { ...activationDefaults, modifierLatchMs: 800 }],
    ['unknown fields dropped', { extra: 1, mode: 'hold' }, { ...activationDefaults, mode: 'hold' }],
  ])('%s', (_name, stored, expected) => {
    expect(normalizeActivation(deepFreeze(stored))).toStrictEqual(expected);
  });
});

describe('boundedSetting', () => {
  test.each<[unknown, number]>([
    [0, 0],
    ['0', 7],
    [null, 7],
    [undefined, 7],
    [Number.NaN, 7],
    [Number.POSITIVE_INFINITY, 7],
    ['abc', 7],
    [10, 10],
    [20, 20],
    [21, 7],
    [9.5, 7],
    [19.5, 20],
    ['12.5', 13],
    [true, 7],
  ])('%j -> %j (min 10, max 20, fallback 7)', (value, expected) => {
    expect(boundedSetting(value, 10, 20, 7)).toBe(expected);
  });
});

describe('hotkeyModifiers', () => {
  test.each<[string | undefined, string[]]>([
    ['F8', []],
    [undefined, []],
    ['', []],
    ['CommandOrControl+Alt+Shift+KeyK', ['ctrl', 'alt', 'shift']],
    ['Ctrl+Control+Space', ['ctrl']],
    [' super + Shift +F1', ['win', 'shift']],
    ['Meta+Option+CmdOrCtrl+Hyper+KeyA', ['win', 'alt', 'ctrl']],
    ['Shift', []],
    ['Alt+Shift', ['alt']],
    ['constructor+F8', []],
  ])('%j -> %j', (accelerator, expected) => {
    expect(hotkeyModifiers(accelerator)).toEqual(expected);
  });
});

describe('formatHotkey', () => {
  test.each<[string | undefined, 'en' | 'de', string]>([
    ['CommandOrControl+Alt+Space', 'en', 'Ctrl+Alt+Space'],
    ['CommandOrControl+Alt+Space', 'de', 'Strg+Alt+Leertaste'],
    ['Loading...', 'en', 'F8'],
    ['', 'de', 'F8'],
    [undefined, 'en', 'F8'],
    ['control+SPACE+KeyK', 'en', 'Ctrl+Space+K'],
    ['ctrl+Digit5', 'de', 'Strg+5'],
    ['Shift+Keyk+Digit12', 'en', 'Shift+Keyk+Digit12'],
    ['Alt+ Space', 'en', 'Alt+ Space'],
  ])('%j in %s -> %j', (accelerator, language, expected) => {
    expect(formatHotkey(accelerator, language)).toBe(expected);
  });

  test('English is the default language', () => {
    expect(formatHotkey('Ctrl+Space')).toBe('Ctrl+Space');
  });
});

describe('holdLatchReached and releaseDecision', () => {
  const hybrid: ActivationSettings = { mode: 'hybrid', tapThresholdMs: 700, holdLatchMs: 3000, modifierLatchMs: 500 };
  const hold: ActivationSettings = { ...hybrid, mode: 'hold' };
  test.each<[string, number, ActivationSettings, boolean]>([
    ['hybrid at the latch', 3000, hybrid, true],
    ['hybrid before the latch', 2999, hybrid, false],
    ['hold mode never latches', 9999, hold, false],
    ['latch off', 9999, { ...hybrid, holdLatchMs: 0 }, false],
  ])('holdLatchReached: %s', (_name, held, settings, expected) => {
    expect(holdLatchReached(held, settings)).toBe(expected);
  });

  test.each<[string, number, ActivationSettings, 'latch' | 'stop']>([
    ['short tap', 699, hybrid, 'latch'],
    ['at the threshold', 700, hybrid, 'stop'],
    ['hold mode', 10, hold, 'stop'],
  ])('releaseDecision: %s', (_name, held, settings, expected) => {
    expect(releaseDecision(held, settings)).toBe(expected);
  });
});

describe('shouldCutSegment', () => {
  test.each<[number, number, boolean]>([
    [44999, 10000, false],
    [45000, 350, true],
    [45000, 349, false],
    [90000, 0, true],
  ])('age %i, quiet %i -> %s', (age, quiet, expected) => {
    expect(shouldCutSegment(age, quiet)).toBe(expected);
  });

  test('limit warning is one minute before the limit', () => {
    expect(limitWarningMs).toBe(1_740_000);
  });
});

describe('signalLevel', () => {
  test.each<[string, number[], number]>([
    ['empty', [], 0],
    ['silence', [128, 128, 128], 0],
    ['full swing', [0, 0], 1],
    ['half', [192, 64], 0.5],
  ])('%s', (_name, samples, expected) => {
    expect(signalLevel(Uint8Array.from(samples))).toBeCloseTo(expected, 10);
  });
});

describe('joinTranscripts', () => {
  test.each<[string[], string]>([
    [[' a ', '', '  ', 'b'], 'a b'],
    [[], ''],
  ])('%j -> %j', (texts, expected) => {
    expect(joinTranscripts(deepFreeze(texts))).toBe(expected);
  });
});

describe('packTranscripts', () => {
  const a = (n: number) => 'a'.repeat(n);
  test.each<[string, string[], number | undefined, number[]]>([
    ['two of 3000 give two groups', [a(3000), a(3000)], undefined, [3000, 3000]],
    ['2000 and 2999 fill exactly 5000', [a(2000), a(2999)], undefined, [5000]],
    ['2000 and 3000 exceed 5000', [a(2000), a(3000)], undefined, [2000, 3000]],
    ['a long text is never split', [a(6000), 'b'], undefined, [6000, 1]],
    ['blank texts dropped', ['  ', ' x ', ''], undefined, [1]],
    ['nothing', [], undefined, []],
    ['small max', ['ab', 'cd', 'ef'], 5, [5, 2]],
  ])('%s', (_name, texts, max, lengths) => {
    expect(packTranscripts(deepFreeze(texts), max).map((g) => g.length)).toEqual(lengths);
  });

  test('joins with one space', () => {
    expect(packTranscripts([' one', 'two '])).toEqual(['one two']);
  });
});

describe('formatElapsed', () => {
  test.each<[number, string]>([
    [59999, '00:59'],
    [-5, '00:00'],
    [61000, '01:01'],
    [6_000_000, '100:00'],
    [Number.NaN, '00:00'],
  ])('%d -> %s', (ms, expected) => {
    expect(formatElapsed(ms)).toBe(expected);
  });
});

describe('tailText', () => {
  test.each<[string, string, number | undefined, string]>([
    ['short text unchanged', '  hello \n world ', undefined, 'hello world'],
    ['no spaces', 'x'.repeat(60), undefined, `…${'x'.repeat(48)}`],
    ['cut at first space of the tail', 'one two three four', 10, '…four'],
    ['exactly max', 'abcde', 5, 'abcde'],
    ['space at the tail start', 'abc defgh', 6, '…defgh'],
  ])('%s', (_name, text, max, expected) => {
    expect(tailText(text, max)).toBe(expected);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { applyAudioRetention, audioRetentionOptions, createStorePackageCheck, normalizeAudioRetention } from './retention';

const DAY = 86_400_000;
const NOW = Date.UTC(2026, 5, 1);

interface Entry {
  timestamp: unknown;
  text?: unknown;
  rawText?: string;
  audioFilename?: string;
  audioBase64?: string;
}

const entry = (age: number, text: unknown, file: string | null = `audio-${NOW - age}.webm`): Entry => ({
  timestamp: NOW - age,
  text,
  rawText: 'raw',
  ...(file === null ? {} : { audioFilename: file }),
});

describe('normalizeAudioRetention', () => {
  it.each([
    ['30', '30'],
    ['failed', 'failed'],
    [30, 'keep'],
    ['Failed', 'keep'],
    [undefined, 'keep'],
    [null, 'keep'],
    [' 7', 'keep'],
  ])('%j reads as %j', (stored, expected) => {
    expect(normalizeAudioRetention(stored)).toBe(expected);
  });

  it('lists the choices in display order', () => {
    expect(audioRetentionOptions).toEqual(['keep', 'failed', '1', '7', '30', '90']);
  });
});

describe('applyAudioRetention', () => {
  it('with "keep" returns the very list and removes nothing', () => {
    const history = [entry(100 * DAY, 'old')];
    const result = applyAudioRetention(history, 'keep', NOW);
    expect(result.history).toBe(history);
    expect(result.remove).toEqual([]);
  });

  it.each([
    ['1', DAY, true],
    ['1', DAY + 1, false],
    ['7', 7 * DAY, true],
    ['7', 7 * DAY + 1, false],
    ['30', 30 * DAY + 1, false],
    ['90', 90 * DAY, true],
    ['90', 90 * DAY + 1, false],
    ['1', -5 * DAY, true],
  ] as const)('with %s days an entry %i ms old keeps its recording: %s', (retention, age, keeps) => {
    const e = entry(age, 'text');
    const { history, remove } = applyAudioRetention([e], retention, NOW);
    if (keeps) {
      expect(history[0]).toBe(e);
      expect(remove).toEqual([]);
    } else {
      expect(history[0]).toEqual({ timestamp: e.timestamp, text: 'text', rawText: 'raw' });
      expect(remove).toEqual([e.audioFilename]);
    }
  });

  it('with "failed" keeps recordings only of entries without text', () => {
    const empty = entry(0, '');
    const blanks = entry(1, '  \n ');
    const absent = entry(2, undefined);
    const spoken = entry(3, 'hello');
    const { history, remove } = applyAudioRetention([empty, blanks, absent, spoken], 'failed', NOW);
    expect(history[0]).toBe(empty);
    expect(history[1]).toBe(blanks);
    expect(history[2]).toBe(absent);
    expect(history[3]).not.toHaveProperty('audioFilename');
    expect(remove).toEqual([spoken.audioFilename]);
  });

  it('leaves entries without a file name, or with an unusable timestamp, as the same records', () => {
    const noFile = entry(100 * DAY, 'text', null);
    const emptyName = entry(100 * DAY, 'text', '');
    const older = { ...entry(100 * DAY, 'text', null), audioBase64: 'AAAA' };
    const badTime = { ...entry(0, 'text'), timestamp: 'yesterday' };
    const list = [noFile, emptyName, older, badTime];
    const { history, remove } = applyAudioRetention(list, '1', NOW);
    history.forEach((h, i) => expect(h).toBe(list[i]));
    expect(remove).toEqual([]);
  });

  it('keeps order and length, names files in list order and never changes its input', () => {
    const list = [entry(10 * DAY, 'a'), entry(DAY / 2, 'b'), entry(20 * DAY, 'c')];
    const before = JSON.stringify(list);
    const { history, remove } = applyAudioRetention(list, '7', NOW);
    expect(history.map((h) => h.text)).toEqual(['a', 'b', 'c']);
    expect(history[1]).toBe(list[1]);
    expect(remove).toEqual([list[0].audioFilename, list[2].audioFilename]);
    expect(JSON.stringify(list)).toBe(before);
  });
});

describe('isStorePackage', () => {
  it.each([
    ['true', () => Promise.resolve(true), true],
    ['false', () => Promise.resolve(false), false],
    ['a truthy non-boolean', () => Promise.resolve('true'), false],
    ['a failure', () => Promise.reject('Command is_store_package not found'), false],
    [
      'a call that throws at once',
      (): Promise<unknown> => {
        throw new Error('The Sottovox bridge is not available in this page');
      },
      false,
    ],
  ])('answers %s once per page', async (_name, answer, expected) => {
    const invoke = vi.fn(answer);
    const check = createStorePackageCheck(invoke);
    expect(await check()).toBe(expected);
    expect(await check()).toBe(expected);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('is_store_package', {});
  });
});

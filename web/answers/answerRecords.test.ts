import { describe, expect, it } from 'vitest';
import { isAnswerRecord, isCopyShortcut, pendingAnswerState, readyAnswerText, toAnswerState, type AnswerRecord } from './answerRecords';

const base: AnswerRecord = { question: 'q', answer: 'a', error: false, askedAt: 7, sources: [] };

describe('answer records', () => {
  it.each([
    ['a list of sources is kept', [{ url: 'https://x.test', title: 'X' }], [{ url: 'https://x.test', title: 'X' }]],
    ['no sources field gives none', undefined, []],
    ['something else gives none', 'https://x.test', []],
  ])('toAnswerState: %s', (_name, sources, expected) => {
    const state = toAnswerState({ ...base, sources } as unknown as AnswerRecord);
    expect(state).toEqual({ question: 'q', answer: 'a', status: 'ready', askedAt: 7, sources: expected, searching: false });
  });

  it('an error record becomes an error state, and only a ready state has text to copy', () => {
    expect(toAnswerState({ ...base, error: true }).status).toBe('error');
    expect(readyAnswerText(toAnswerState({ ...base, error: true }))).toBe('');
    expect(readyAnswerText(pendingAnswerState('q', 7, true))).toBe('');
    expect(readyAnswerText(toAnswerState(base))).toBe('a');
    expect(readyAnswerText(null)).toBe('');
  });

  it.each([
    [{ key: 'c', ctrlKey: true }, true],
    [{ key: 'C', ctrlKey: true }, true],
    [{ key: 'c', metaKey: true }, true],
    [{ key: 'c', ctrlKey: true, shiftKey: true }, false],
    [{ key: 'c', ctrlKey: true, altKey: true }, false],
    [{ key: 'c' }, false],
    [{ key: 'v', ctrlKey: true }, false],
  ])('isCopyShortcut(%o) is %s', (keys, expected) => {
    expect(isCopyShortcut({ ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...keys })).toBe(expected);
  });

  it.each([
    [base, true],
    [{ ...base, askedAt: '7' }, false],
    [{ question: 'q', askedAt: 7 }, false],
    [null, false],
    ['text', false],
  ])('isAnswerRecord(%j) is %s', (value, expected) => {
    expect(isAnswerRecord(value)).toBe(expected);
  });
});

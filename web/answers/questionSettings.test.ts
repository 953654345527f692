import { describe, expect, test } from 'vitest';
import { deepFreeze } from '../ai/testSupport';
import { closeActionFor, normalizeQuestionMode, questionModeDefaults, type QuestionModeSettings } from './questionSettings';

const allChanged: QuestionModeSettings = {
  enabled: false,
  keywords: '',
  closeOnClickOutside: false,
  afterClose: 'keep',
  autoCopy: true,
  answerDisplay: 'window',
  webSearch: false,
};

describe('normalizeQuestionMode', () => {
  test.each<[string, unknown, QuestionModeSettings]>([
    ['absent', undefined, { ...questionModeDefaults }],
    ['null', null, { ...questionModeDefaults }],
    ['not an object', 'yes', { ...questionModeDefaults }],
    [
      'ill-typed fields fall back',
      { afterClose: 'minimize', autoCopy: 'yes', enabled: 1, answerDisplay: 'panel', keywords: 5 },
      { ...questionModeDefaults },
    ],
    ['every field taken, unknown ones dropped', { ...allChanged, extra: 1 }, allChanged],
  ])('%s', (_name, stored, expected) => {
    const result = normalizeQuestionMode(deepFreeze(stored));
    expect(result).toStrictEqual(expected);
    expect(Object.keys(result)).toEqual(Object.keys(questionModeDefaults));
  });
});

describe('closeActionFor', () => {
  test.each<['hide' | 'keep', 'minimize' | 'hide']>([
    ['keep', 'minimize'],
    ['hide', 'hide'],
  ])('%s -> %s', (afterClose, expected) => {
    expect(closeActionFor({ ...questionModeDefaults, afterClose })).toBe(expected);
  });
});

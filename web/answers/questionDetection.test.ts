import { describe, expect, test } from 'vitest';
import { deepFreeze } from '../ai/testSupport';
import { questionModeDefaults, type QuestionModeSettings } from './questionSettings';
import { cyrillicToLatin, detectQuestion, fuzzyKeywordQuestion, phoneticKey, questionOpeners } from './questionDetection';

const settings = (change: Partial<QuestionModeSettings> = {}): QuestionModeSettings =>
  deepFreeze({ ...questionModeDefaults, ...change });

describe('detectQuestion', () => {
  test.each<[string, string, Partial<QuestionModeSettings>, string | null]>([
    ['disabled', 'Sottovox, what time is it?', { enabled: false }, null],
    ['exact keyword', 'Sottovox, what is the capital of France?', {}, 'what is the capital of France?'],
    ['keyword in any case', 'sottovox: Wie spät ist es', {}, 'Wie spät ist es'],
    ['keyword alone', 'Sottovox', {}, null],
    ['keyword and a statement', 'Sottovox is great', {}, null],
    ['linking verb "was" opening a German question', 'Sottovox was ist das', {}, 'was ist das'],
    ['keyword at the start of a non-question', 'Sottovox was great', {}, null],
    ['misheard keyword before a statement', 'Sotovocs was great', {}, null],
    ['linking verb accepted for a question', 'Sottovox is it raining?', {}, 'is it raining?'],
    ['misheard keyword', 'Sotovocs, what time is it?', {}, 'what time is it?'],
    ['keyword split in two', 'Sotto vox, wie spät ist es', {}, 'wie spät ist es'],
    ['keyword in Cyrillic', 'Соттовокс, что такое API', {}, 'что такое API'],
    ['Cyrillic keyword, English question', 'Сотовокс what is this', {}, 'what is this'],
    ['bracket before the keyword', '(Sotovocs) what is it?', {}, null],
    ['fuzzy match needs a question', 'Sotovocs, I will be late', {}, null],
    ['empty keywords detect nothing', 'Sottovox, what time is it?', { keywords: '' }, null],
    ['blank keyword list', 'Sottovox, what time is it?', { keywords: ' , ' }, null],
    ['short keyword only exactly', 'Max, what time is it?', { keywords: 'Max' }, 'what time is it?'],
    ['short keyword not fuzzily', 'Macks, what time is it?', { keywords: 'Max' }, null],
    ['second keyword', 'Computer, how late is it', { keywords: 'Sottovox, Computer' }, 'how late is it'],
    ['plain dictation', 'Please send the report today.', {}, null],
    ['keyword far too different', 'Tomorrow, what time is it?', {}, null],
    ['the keyword needs a rest after it', 'Sotovocs?', {}, null],
    ['metacharacters in keywords', 'c++ what is a template?', { keywords: 'c++' }, 'what is a template?'],
  ])('%s', (_name, text, change, expected) => {
    expect(detectQuestion(text, settings(change))).toBe(expected);
  });
});

describe('phoneticKey', () => {
  test.each<[string, string]>([
    ['Sottovox', 'stvks'],
    ['Sotovocs', 'stvks'],
    ['Соттовокс', 'stvks'],
    ['Straße', 'strs'],
    ['Whisky', 'vsk'],
    ['Sotto', 'st'],
    ['Ä', 'a'],
    ['Schule', 'sl'],
    ['Philosophie', 'flsf'],
    ['123 !', ''],
    ['', ''],
    ['aaab', 'ab'],
  ])('%j -> %j', (text, expected) => {
    expect(phoneticKey(text)).toBe(expected);
  });

  test('the Cyrillic table has 37 entries', () => {
    expect(Object.keys(cyrillicToLatin)).toHaveLength(37);
  });
});

describe('fuzzyKeywordQuestion', () => {
  test.each<[string, string, string | null]>([
    ['Sotovocs, what time is it?', 'Sottovox', 'what time is it?'],
    ['Sotovocs', 'Sottovox', null],
    ['  Sotovocs — wie geht das', 'Sottovox', 'wie geht das'],
    // a long key tolerates two edits
    ['Kommputa Assistent, wo bin ich', 'Computer Assistant', 'wo bin ich'],
    ['Sotovocs what time', 'Sottovox', 'what time'],
  ])('%j with %j', (text, keywords, expected) => {
    expect(fuzzyKeywordQuestion(text, keywords)).toBe(expected);
  });
});

describe('questionOpeners', () => {
  test.each<[string, boolean]>([
    ['what is it', true],
    ['Tell  me more', true],
    ['wie spät', true],
    ['wieder da', false],
    ['сколько стоит', true],
    ['whatever', false],
    ['whom', true],
  ])('%j -> %s', (text, expected) => {
    expect(questionOpeners.test(text)).toBe(expected);
  });
});

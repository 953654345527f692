import { describe, expect, test } from 'vitest';
import { deepFreeze } from './testSupport';
import { editDistance } from './editDistance';
import {
  diffTokens,
  hasCodeShape,
  isPlausibleCorrection,
  suggestDictionaryEntries,
  suggestionKey,
  tokenize,
  type SuggestedEntry,
  type SuggestionSource,
  type TokenDiff,
} from './dictionarySuggestions';

describe('editDistance', () => {
  test.each<[string, string, number]>([
    ['', '', 0],
    ['abc', '', 3],
    ['', 'abc', 3],
    ['kitten', 'sitting', 3],
    ['stvks', 'stvks', 0],
    ['flaw', 'lawn', 2],
  ])('%j, %j -> %i', (a, b, expected) => {
    expect(editDistance(a, b)).toBe(expected);
    expect(editDistance(b, a)).toBe(expected);
  });
});

describe('tokenize', () => {
  test.each<[string, string[]]>([
    ["we use graph ql daily", ['we', 'use', 'graph', 'ql', 'daily']],
    ["don't stop-it e.g. v1.2.", ["don't", 'stop-it', 'e.g', 'v1.2']],
    ["it’s 'quoted' -dash-", ['it’s', 'quoted', 'dash']],
    ['Größe über 30°C', ['Größe', 'über', '30', 'C']],
    ['', []],
  ])('%j', (text, expected) => {
    expect(tokenize(text)).toEqual(expected);
  });

  test('only the first 300 tokens count', () => {
    const tokens = tokenize(Array.from({ length: 400 }, (_, i) => `w${i}`).join(' '));
    expect(tokens).toHaveLength(300);
    expect(tokens[299]).toBe('w299');
  });
});

describe('diffTokens', () => {
  test.each<[string, string[], string[], TokenDiff[]]>([
    ['replacement run', ['we', 'use', 'graph', 'ql', 'daily'], ['we', 'use', 'GraphQL', 'daily'], [[['graph', 'ql'], ['GraphQL']]]],
    ['case change alone', ['the', 'api', 'works'], ['the', 'API', 'works'], [[['api'], ['API']]]],
    ['pure insertion is no pair', ['a', 'b'], ['a', 'x', 'b'], []],
    ['pure removal is no pair', ['a', 'x', 'b'], ['a', 'b'], []],
    ['two separate pairs', ['a', 'x', 'b', 'y'], ['a', 'X1', 'b', 'Y2'], [[['x'], ['X1']], [['y'], ['Y2']]]],
    ['equal lists', ['a', 'b'], ['A', 'B'], [[['a'], ['A']], [['b'], ['B']]]],
    ['empty', [], [], []],
  ])('%s', (_name, oldTokens, newTokens, expected) => {
    expect(diffTokens(deepFreeze(oldTokens), deepFreeze(newTokens))).toEqual(expected);
  });
});

describe('hasCodeShape', () => {
  test.each<[string, boolean]>([
    ['iPhone', true],
    ['API', true],
    ['mp3', true],
    ['3D', true],
    ['Hello', false],
    ['hello', false],
    ['A', false],
    ['ÄÖ', true],
  ])('%j -> %s', (text, expected) => {
    expect(hasCodeShape(text)).toBe(expected);
  });
});

describe('isPlausibleCorrection', () => {
  test.each<[string, string, boolean]>([
    ['graph ql', 'GraphQL', true],
    ['api', 'API', true],
    ['hello', 'Hello', false],
    ['colour', 'color', false],
    ['same', 'same', false],
    ['x', 'Xy', false],
    ['kubernetis', 'Kubernetes', true],
    ['banana', 'Zebra', false],
    ['iphone', 'iPhone', true],
  ])('%j -> %j: %s', (oldText, newText, expected) => {
    expect(isPlausibleCorrection(oldText, newText)).toBe(expected);
  });
});

const graphEntry: SuggestionSource = { rawText: 'we use graph ql daily', finalText: 'we use GraphQL daily' };

describe('suggestDictionaryEntries', () => {
  test.each<[string, SuggestionSource[], SuggestedEntry[]]>([
    ['one sighting is not enough', [graphEntry], []],
    ['two sightings make a suggestion', [graphEntry, graphEntry], [{ incorrect: 'graph ql', correct: 'GraphQL', count: 2 }]],
    ['text used when finalText is missing', [graphEntry, { rawText: 'graph ql rocks', text: 'GraphQL rocks' }], [{ incorrect: 'graph ql', correct: 'GraphQL', count: 2 }]],
    ['case change of a code-shaped word', [{ rawText: 'the api', finalText: 'the API' }, { rawText: 'an api', text: 'an API' }], [{ incorrect: 'api', correct: 'API', count: 2 }]],
    ['plain capitalisation never counts', [{ rawText: 'hello you', text: 'Hello you' }, { rawText: 'hello you', text: 'Hello you' }], []],
    ['no capital or digit never counts', [{ rawText: 'the colour', text: 'the color' }, { rawText: 'the colour', text: 'the color' }], []],
    ['too long runs are skipped', [{ rawText: 'a b c d e', text: 'Abcde' }, { rawText: 'a b c d e', text: 'Abcde' }], []],
    ['entries without raw text are skipped', [{ text: 'GraphQL' }, { finalText: 'GraphQL' }], []],
    ['identical texts are skipped', [{ rawText: 'API', text: 'API' }, { rawText: 'API', text: 'API' }], []],
    ['malformed entries are skipped', [null, 5, graphEntry, graphEntry] as unknown as SuggestionSource[], [{ incorrect: 'graph ql', correct: 'GraphQL', count: 2 }]],
  ])('%s', (_name, history, expected) => {
    expect(suggestDictionaryEntries(deepFreeze(history))).toEqual(expected);
  });

  test.each<[string, Parameters<typeof suggestDictionaryEntries>[1], string[]]>([
    ['known wrong spelling', [{ id: '1', incorrect: ' Graph QL ', correct: 'Something' }], []],
    ['known right spelling', [{ id: '1', incorrect: 'other', correct: 'graphql' }], []],
    ['ignored key', [], ['graph ql→GraphQL']],
  ])('filtered by %s', (_name, dictionary, ignored) => {
    expect(suggestDictionaryEntries([graphEntry, graphEntry], deepFreeze(dictionary), deepFreeze(ignored))).toEqual([]);
  });

  test('minimum count can be lowered', () => {
    expect(suggestDictionaryEntries([graphEntry], [], [], 1)).toEqual([{ incorrect: 'graph ql', correct: 'GraphQL', count: 1 }]);
  });

  test('highest count first, ties by first sighting, at most 12', () => {
    const history: SuggestionSource[] = [];
    for (let i = 0; i < 14; i++) {
      const entry = { rawText: `the word${'q'.repeat(i)}x here`, text: `the Word${'q'.repeat(i)}X here` };
      history.push(entry, entry);
    }
    const extra = { rawText: 'the wordqqqqqqqqqqqqqx here', text: 'the WordqqqqqqqqqqqqqX here' };
    history.push(extra);
    const result = suggestDictionaryEntries(history);
    expect(result).toHaveLength(12);
    expect(result[0]).toEqual({ incorrect: `word${'q'.repeat(13)}x`, correct: `Word${'q'.repeat(13)}X`, count: 3 });
    expect(result.slice(1).map((s) => s.incorrect)).toEqual(
      Array.from({ length: 11 }, (_, i) => `word${'q'.repeat(i)}x`),
    );
  });

  test('suggestionKey lower-cases the incorrect text only', () => {
    expect(suggestionKey({ incorrect: 'Graph QL', correct: 'GraphQL' })).toBe('graph ql→GraphQL');
  });
});

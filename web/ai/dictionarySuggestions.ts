// Proposes dictionary entries by comparing what the recogniser wrote with
// what the user finally inserted, across the dictation history.
import { editDistance } from './editDistance';
import type { DictionaryEntry } from './vocabulary';

export interface SuggestedEntry {
  incorrect: string;
  correct: string;
  count: number;
}

/** The fields of a history entry that the suggestions read. */
export interface SuggestionSource {
  rawText?: string;
  finalText?: string;
  text?: string;
}

export type TokenDiff = [removed: string[], inserted: string[]];

export const maxSuggestionTokens = 300;
export const maxSuggestions = 12;
export const defaultSuggestionMinimum = 2;

const tokenPattern = /[\p{L}\p{N}](?:[\p{L}\p{N}'’.-]*[\p{L}\p{N}])?/gu;

/** Words that start and end with a letter or digit; only the first 300 count. */
export function tokenize(text: string): string[] {
  const tokens: string[] = [];
  for (const match of text.matchAll(tokenPattern)) {
    tokens.push(match[0]);
    if (tokens.length === maxSuggestionTokens) break;
  }
  return tokens;
}

/** The runs in which two token lists differ, compared without letter case. */
export function diffTokens(oldTokens: readonly string[], newTokens: readonly string[]): TokenDiff[] {
  const a = oldTokens.map((t) => t.toLowerCase());
  const b = newTokens.map((t) => t.toLowerCase());
  const m = a.length;
  const n = b.length;
  // lcs[i][j]: longest common subsequence of the suffixes from i and j.
  const lcs: number[][] = Array.from({ length: m + 1 }, () => new Array<number>(n + 1).fill(0));
  for (let i = m - 1; i >= 0; i--) {
    for (let j = n - 1; j >= 0; j--) {
      lcs[i][j] = a[i] === b[j] ? lcs[i + 1][j + 1] + 1 : Math.max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }

  const pairs: TokenDiff[] = [];
  let removed: string[] = [];
  let inserted: string[] = [];
  const flush = () => {
    if (removed.length > 0 && inserted.length > 0) pairs.push([removed, inserted]);
    removed = [];
    inserted = [];
  };

  let i = 0;
  let j = 0;
  while (i < m || j < n) {
    if (i < m && j < n && a[i] === b[j]) {
      if (oldTokens[i] !== newTokens[j]) pairs.push([[oldTokens[i]], [newTokens[j]]]);
      flush();
      i++;
      j++;
    } else if (j < n && (i >= m || lcs[i][j + 1] >= lcs[i + 1][j])) {
      inserted.push(newTokens[j]);
      j++;
    } else {
      removed.push(oldTokens[i]);
      i++;
    }
  }
  flush();
  return pairs;
}

/** Words like iPhone, API or mp3, whose letter case or digits carry meaning. */
export function hasCodeShape(text: string): boolean {
  return /\p{Ll}\p{Lu}/u.test(text) || /^\p{Lu}{2}/u.test(text) || /\p{L}\p{N}|\p{N}\p{L}/u.test(text);
}

export function isPlausibleCorrection(oldText: string, newText: string): boolean {
  if (oldText === newText || newText.length < 3) return false;
  if (oldText.toLowerCase() === newText.toLowerCase()) return hasCodeShape(newText);
  if (!/[\p{Lu}\p{N}]/u.test(newText)) return false;
  const strip = (t: string) => t.replace(/[^\p{L}\p{N}]/gu, '').toLowerCase();
  const a = strip(oldText);
  const b = strip(newText);
  const longer = Math.max(a.length, b.length);
  return longer > 0 && editDistance(a, b) / longer <= 0.5;
}

export function suggestionKey(suggestion: Pick<SuggestedEntry, 'incorrect' | 'correct'>): string {
  return `${suggestion.incorrect.toLowerCase()}→${suggestion.correct}`;
}

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

export function suggestDictionaryEntries(
  history: readonly SuggestionSource[],
  dictionary: readonly DictionaryEntry[] = [],
  ignored: readonly string[] = [],
  minimum = defaultSuggestionMinimum,
): SuggestedEntry[] {
  const knownWrong = new Set(dictionary.map((entry) => textOf(entry.incorrect).trim().toLowerCase()));
  const knownRight = new Set(dictionary.map((entry) => textOf(entry.correct).trim().toLowerCase()));
  const ignoredKeys = new Set(ignored);
  const counted = new Map<string, SuggestedEntry>();

  for (const entry of history) {
    if (typeof entry !== 'object' || entry === null) continue;
    const oldText = textOf(entry.rawText);
    const newText = textOf(entry.finalText) || textOf(entry.text);
    if (oldText.trim() === '' || newText.trim() === '' || oldText === newText) continue;

    for (const [removed, inserted] of diffTokens(tokenize(oldText), tokenize(newText))) {
      if (removed.length > 3 || inserted.length > 2) continue;
      const incorrect = removed.join(' ');
      const correct = inserted.join(' ');
      if (!isPlausibleCorrection(incorrect, correct)) continue;
      const key = suggestionKey({ incorrect, correct });
      if (knownWrong.has(incorrect.toLowerCase()) || knownRight.has(correct.toLowerCase()) || ignoredKeys.has(key)) {
        continue;
      }
      const seen = counted.get(key);
      if (seen) seen.count++;
      else counted.set(key, { incorrect: incorrect.toLowerCase(), correct, count: 1 });
    }
  }

  // The sort is stable, so equal counts stay in the order of first sighting.
  return [...counted.values()]
    .filter((suggestion) => suggestion.count >= minimum)
    .sort((x, y) => y.count - x.count)
    .slice(0, maxSuggestions);
}

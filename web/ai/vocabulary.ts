// The personal dictionary as a speech-to-text vocabulary prompt, and the
// check for a transcript that only echoes that prompt back.

export interface DictionaryEntry {
  id: string;
  incorrect: string;
  correct: string;
}

export const vocabularyPromptMax = 600;

export function buildVocabularyPrompt(dictionary: readonly DictionaryEntry[]): string {
  const taken: string[] = [];
  const seen = new Set<string>();
  let length = 0;
  for (const entry of dictionary) {
    const term = typeof entry.correct === 'string' ? entry.correct.trim() : '';
    if (term === '' || seen.has(term.toLowerCase())) continue;
    // The walk stops at the first term that does not fit, however short the later ones are.
    if (length + term.length + 2 > vocabularyPromptMax) break;
    taken.push(term);
    seen.add(term.toLowerCase());
    length += term.length + 2;
  }
  return taken.length === 0 ? '' : `${taken.join(', ')}.`;
}

function normalizeForEcho(text: string): string {
  return text.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, ' ').trim();
}

/** True when the recogniser answered silence with (part of) the prompt it was given. */
export function isPromptEcho(transcript: string, prompt: string): boolean {
  const t = normalizeForEcho(transcript);
  if (t === '' || prompt === '') return false;
  const p = normalizeForEcho(prompt);
  return p === t || (t.length >= 8 && p.includes(t));
}

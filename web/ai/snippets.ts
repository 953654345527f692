// Voice snippets: spoken trigger phrases replaced by their stored text.
import { escapeRegExp } from './keywords';

export interface VoiceSnippet {
  id: string;
  trigger: string;
  content: string;
}


const startsWithWordChar = /^[\p{L}\p{N}]/u;
const endsWithWordChar = /[\p{L}\p{N}]$/u;

function triggerPattern(trigger: string): string {
  const body = escapeRegExp(trigger).replace(/\s+/g, '\\s+');
  const before = startsWithWordChar.test(trigger) ? '(?<![\\p{L}\\p{N}_])' : '';
  const after = endsWithWordChar.test(trigger) ? '(?![\\p{L}\\p{N}])' : '';
  return `${before}${body}${after}`;
}

/**
 * Replaces every trigger in one left-to-right pass, longest trigger first at
 * each position. Content goes in literally ("$1" stays "$1") and is never
 * expanded again.
 */
export function expandSnippets(text: string, snippets: readonly VoiceSnippet[]): string {
  const kept = snippets
    .filter((snippet) => typeof snippet.trigger === 'string' && snippet.trigger.trim() !== '')
    .map((snippet) => ({ trigger: snippet.trigger.trim(), content: String(snippet.content ?? '') }))
    .sort((a, b) => b.trigger.length - a.trigger.length);
  if (kept.length === 0) return text;
  const re = new RegExp(kept.map((snippet) => `(${triggerPattern(snippet.trigger)})`).join('|'), 'giu');
  return text.replace(re, (...groups: unknown[]) => {
    const index = kept.findIndex((_, i) => groups[i + 1] !== undefined);
    return kept[index].content;
  });
}

// Decides whether a finished dictation is a spoken question: an exact leading
// keyword, or a leading phrase that sounds like one (the recogniser often
// mishears a product name, sometimes in Cyrillic letters).
import { editDistance } from '../ai/editDistance';
import { isQuestion, keywordItems, matchLeadingKeyword, startsWithKeyword } from '../ai/keywords';
import type { QuestionModeSettings } from './questionSettings';

export { editDistance, startsWithKeyword };

export const cyrillicToLatin: Readonly<Record<string, string>> = Object.freeze({
  а: 'a',
  б: 'b',
  в: 'v',
  г: 'g',
  д: 'd',
  е: 'e',
  ё: 'e',
  ж: 'zh',
  з: 'z',
  и: 'i',
  й: 'i',
  к: 'k',
  л: 'l',
  м: 'm',
  н: 'n',
  о: 'o',
  п: 'p',
  р: 'r',
  с: 's',
  т: 't',
  у: 'u',
  ф: 'f',
  х: 'h',
  ц: 'ts',
  ч: 'ch',
  ш: 'sh',
  щ: 'sh',
  ъ: '',
  ы: 'i',
  ь: '',
  э: 'e',
  ю: 'iu',
  я: 'ia',
  і: 'i',
  ї: 'i',
  є: 'e',
  ґ: 'g',
});

export const questionOpeners =
  /^(?:what|who|whom|whose|where|when|why|how|which|tell\s+me|explain|wer|wen|wem|wessen|wo|wohin|woher|wann|warum|wieso|weshalb|wie|welche|welcher|welches|welchem|welchen|erklär|erkläre|sag\s+mir|что|чем|кто|где|куда|когда|почему|зачем|как|какой|какая|какое|какие|сколько|скажи|объясни)(?![\p{L}\p{N}])/iu;

/** A rough sound key: similar-sounding spellings of a word share it. */
export function phoneticKey(text: string): string {
  const folded = text
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '');
  let key = Array.from(folded, (ch) =>
    Object.prototype.hasOwnProperty.call(cyrillicToLatin, ch) ? cyrillicToLatin[ch] : ch,
  )
    .join('')
    .replace(/[^a-zß]/g, '')
    .replace(/ß/g, 's')
    .replace(/sch|sh|ch/g, 's')
    .replace(/wh|w/g, 'v')
    .replace(/ph/g, 'f')
    .replace(/th/g, 't')
    .replace(/ck|c|q/g, 'k')
    .replace(/z/g, 's')
    .replace(/x/g, 'ks')
    .replace(/[jy]/g, 'i')
    .replace(/h/g, '');
  if (key === '') return '';
  key = key[0] + key.slice(1).replace(/[aeiou]/g, '');
  return key.replace(/(.)\1+/g, '$1');
}

const maxFuzzyTokens = 5;
const minFuzzyKeyLength = 5;
const leadingPunctuation = /^\s*[:,.;!\-–—]+/;

export function fuzzyKeywordQuestion(text: string, keywords: string): string | null {
  const tokens: { start: number; end: number; text: string }[] = [];
  for (const match of text.matchAll(/[\p{L}\p{N}]+/gu)) {
    const start = match.index ?? 0;
    tokens.push({ start, end: start + match[0].length, text: match[0] });
    if (tokens.length === maxFuzzyTokens) break;
  }
  if (tokens.length < 2) return null;
  // A bracket or quotation mark before the first word means it is not a spoken keyword.
  if (text.slice(0, tokens[0].start).trim() !== '') return null;

  for (const keyword of keywordItems(keywords)) {
    const key = phoneticKey(keyword);
    if (key.length < minFuzzyKeyLength) continue;
    const tolerance = key.length >= 10 ? 2 : 1;
    const words = keyword.split(/[\s-]+/).filter((w) => w !== '').length;
    const last = Math.min(words + 1, tokens.length - 1);
    for (let n = Math.max(1, words - 1); n <= last; n++) {
      const candidate = phoneticKey(
        tokens
          .slice(0, n)
          .map((t) => t.text)
          .join(''),
      );
      if (candidate === '' || candidate[0] !== key[0] || editDistance(candidate, key) > tolerance) continue;
      const rest = text.slice(tokens[n - 1].end).replace(leadingPunctuation, '').trim();
      if (rest !== '' && (isQuestion(rest) || questionOpeners.test(rest))) return rest;
    }
  }
  return null;
}

/** The question without its keyword, or null when the dictation is no question. */
export function detectQuestion(text: string, settings: QuestionModeSettings): string | null {
  if (!settings.enabled) return null;
  const exact = matchLeadingKeyword(text, settings.keywords, true);
  if (exact) return exact;
  // The keyword is there but no question follows: the dictation is typed as usual.
  if (startsWithKeyword(text, settings.keywords)) return null;
  return fuzzyKeywordQuestion(text, settings.keywords);
}

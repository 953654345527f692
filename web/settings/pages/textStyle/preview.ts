// The filter preview: what the current switches do to one messy spoken sentence. A fixed
// imitation of the clean-up, so the user sees the effect of a switch without asking a model.
import type { FilterSet } from '../../../ai/cleanupPrompt';
import type { TextPair } from '../../../shell/translations';

export const previewSamples: TextPair = Object.freeze({
  en: 'uhm hey also, i need to check if the user id is valid... first ask the database, second return the result.',
  de: 'ähm hey also, ich muss prüfen ob die user id gültig ist... erstens die datenbank fragen, zweitens das ergebnis zurückgeben.',
});

const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);
const standaloneI = /(?<![\p{L}\p{N}])i(?![\p{L}\p{N}])/gu;

/** The preview of the interface language's sample; `sample` stands in for it where a test needs another sentence. */
export function previewFilters(filters: FilterSet, language: string, sample?: string): string {
  // String.replace with a text pattern replaces the first occurrence only; split/join replaces every one.
  const every = (text: string, from: string, to: string) => text.split(from).join(to);
  if (language === 'de') {
    let text = sample ?? previewSamples.de;
    if (filters.remove_fillers) text = every(every(text, 'ähm ', ''), 'also, ', '');
    if (filters.preserve_code) text = text.replace('user id', 'userId');
    if (filters.fix_grammar) {
      text = upperFirst(text).replace(' ob ', ', ob ').replace('datenbank', 'Datenbank').replace('ergebnis', 'Ergebnis');
      if (!filters.preserve_code) text = text.replace('user id', 'User-ID');
    }
    if (filters.bullet_points) text = text.replace('... erstens', ':\n\n- Erstens').replace(', zweitens', '\n- Zweitens');
    else if (filters.fix_grammar) text = text.replace('... erstens', '. Erstens');
    return filters.add_emojis ? `👋 ${text} 🔍` : text;
  }
  let text = sample ?? previewSamples.en;
  if (filters.remove_fillers) text = every(every(text, 'uhm ', ''), 'also, ', '');
  if (filters.preserve_code) text = text.replace('user id', 'userId').replace('is valid', 'isValid');
  if (filters.fix_grammar) text = upperFirst(text).replace(standaloneI, 'I');
  if (filters.bullet_points) text = text.replace('... first', '.\n\n- First').replace(', second', '\n- Second');
  else if (filters.fix_grammar) text = text.replace('first', 'First');
  return filters.add_emojis ? `👋 ${text} 🔍` : text;
}

// Search over the help topics: every word of the query must occur somewhere in a topic's title,
// short text or body (in the interface language) or in its search words; a word in the title
// scores 2, one in the search words 1, and equal scores keep the table's order.
import type { UiLanguage } from '../shell/translations';
import { chooseText } from '../shell/translations';
import { helpTopics, type HelpTopic } from './helpTopics';

/** Lower case, accents removed, "ß" as "ss": so "Übersetzen" finds "ubersetzen". */
export function normalizeHelpText(text: string): string {
  return text.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/ß/g, 'ss');
}

export function searchHelpTopics(query: string, language: UiLanguage, topics: readonly HelpTopic[] = helpTopics): HelpTopic[] {
  const tokens = normalizeHelpText(query).split(/\s+/).filter((token) => token !== '');
  if (tokens.length === 0) return [...topics];
  const scored: Array<{ topic: HelpTopic; score: number }> = [];
  for (const topic of topics) {
    const pick = (pair: { en: string; de: string }) => normalizeHelpText(chooseText(language, pair.en, pair.de));
    const title = pick(topic.title);
    const keywords = normalizeHelpText(topic.keywords);
    const haystack = `${title} ${pick(topic.short)} ${pick(topic.body)} ${keywords}`;
    if (!tokens.every((token) => haystack.includes(token))) continue;
    const score = tokens.reduce((sum, token) => sum + (title.includes(token) ? 2 : 0) + (keywords.includes(token) ? 1 : 0), 0);
    scored.push({ topic, score });
  }
  // Array.prototype.sort is stable, so equal scores keep the table's order.
  return scored.sort((a, b) => b.score - a.score).map((entry) => entry.topic);
}

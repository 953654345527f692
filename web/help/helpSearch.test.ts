import { describe, expect, it } from 'vitest';
import { normalizeHelpText, searchHelpTopics } from './helpSearch';
import { helpTopics, type HelpTopic } from './helpTopics';

const ids = (topics: HelpTopic[]) => topics.map((t) => t.id);

describe('normalizeHelpText', () => {
  it.each([
    ['ÜBERSETZEN', 'ubersetzen'],
    ['Schließen', 'schliessen'],
    ['SCHLIEẞEN', 'schliessen'],
    ['Café Crème', 'cafe creme'],
    ['„Hilfe“ → F1 …', '„hilfe“ → f1 …'],
  ])('%s → %s', (input, expected) => {
    expect(normalizeHelpText(input)).toBe(expected);
  });
});

// A small table of made-up topics, so scores and order are easy to follow.
const made = (id: string, title: string, short: string, bodyText: string, keywords: string): HelpTopic => ({
  id,
  group: { en: 'More', de: 'Mehr' },
  title: { en: title, de: `${title} (de)` },
  short: { en: short, de: short },
  body: { en: bodyText, de: bodyText },
  keywords,
});
const table = [
  made('a', 'Paste text', 'x', 'y', 'zwischenablage'),
  made('b', 'Other', 'paste here', 'y', 'z'),
  made('c', 'Clipboard', 'x', 'y', 'paste clipboard'),
  made('d', 'Paste clipboard', 'x', 'y', 'paste'),
];

describe('searchHelpTopics', () => {
  it('gives the whole table in order for a blank query', () => {
    for (const query of ['', '   ', '\t\n ']) {
      expect(ids(searchHelpTopics(query, 'en'))).toEqual(ids([...helpTopics]));
      expect(searchHelpTopics(query, 'de')).toHaveLength(27);
    }
  });

  it('scores 2 for the title and 1 for the keywords; a match in the short text or body alone scores 0; equal scores keep table order', () => {
    // paste: a title 2, b 0 (short), c keywords 1, d title + keywords 3.
    expect(ids(searchHelpTopics('paste', 'en', table))).toEqual(['d', 'a', 'c', 'b']);
    // Every token must occur: "paste clipboard" leaves out a and b.
    expect(ids(searchHelpTopics('PASTE   clipboard', 'en', table))).toEqual(['d', 'c']);
    // Substrings count, anywhere.
    expect(ids(searchHelpTopics('lipbo', 'en', table))).toEqual(['c', 'd']);
  });

  it('searches only the shown language, but the keywords always', () => {
    // The German titles carry "(de)"; the English ones do not.
    expect(ids(searchHelpTopics('(de)', 'en', table))).toEqual([]);
    expect(ids(searchHelpTopics('(de)', 'de', table))).toEqual(['a', 'b', 'c', 'd']);
    // MIKROFON in English finds "microphone" through its keywords only.
    const found = searchHelpTopics('MIKROFON', 'en');
    expect(ids(found)[0]).toBe('microphone');
    expect(ids(searchHelpTopics('MIKROFON', 'de'))[0]).toBe('microphone');
  });

  it('searches the short text and the body of the shown language only', () => {
    const topic: HelpTopic = {
      id: 'e',
      group: { en: 'More', de: 'Mehr' },
      title: { en: 'Same', de: 'Same' },
      short: { en: 'englishshort', de: 'deutschkurz' },
      body: { en: 'englishbody', de: 'deutschtext' },
      keywords: '',
    };
    expect(['englishshort', 'englishbody', 'deutschkurz', 'deutschtext'].map((q) => ids(searchHelpTopics(q, 'en', [topic])))).toEqual([['e'], ['e'], [], []]);
    expect(['englishshort', 'englishbody', 'deutschkurz', 'deutschtext'].map((q) => ids(searchHelpTopics(q, 'de', [topic])))).toEqual([[], [], ['e'], ['e']]);
  });

  it('takes regular-expression characters literally', () => {
    expect(ids(searchHelpTopics('ctrl+c', 'en'))).toContain('question');
    for (const query of ['(', '.*', '[a-z]+', '\\', '?']) {
      expect(() => searchHelpTopics(query, 'en')).not.toThrow();
    }
    expect(searchHelpTopics('.*', 'en')).toEqual([]);
  });

  it('ranks the real topics by title first', () => {
    // "hands-free" is in two titles and in several keyword lists.
    const found = ids(searchHelpTopics('hands-free', 'en'));
    expect(found.slice(0, 2)).toEqual(['hands-free', 'switch-hands-free']);
    expect(ids(searchHelpTopics('schliessen', 'de'))).toContain('question');
  });
});

// The Help page: a search over the help topics, the topics under their group headings as rows that
// open to show their text, and a way back into the introduction. Opened on one topic through
// focusTopic (the "?" hints' "Learn more →" and F1), it empties the search, opens that topic and
// centres it; opened without one, it puts the focus in the search field.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { HelpBody } from '../../../help/HelpBody';
import { useHelpContext } from '../../../help/helpContext';
import { searchHelpTopics } from '../../../help/helpSearch';
import type { HelpTopic } from '../../../help/helpTopics';
import { chooseText, type UiLanguage } from '../../../shell/translations';

export interface HelpPageProps {
  focusTopic: string | null;
  onRestartOnboarding: () => void;
}

interface TopicGroup {
  name: string;
  topics: HelpTopic[];
}

/** The results by group name in the shown language: groups in order of their first topic, topics in result order. */
export function groupHelpResults(results: readonly HelpTopic[], language: UiLanguage): TopicGroup[] {
  const groups: TopicGroup[] = [];
  for (const topic of results) {
    const name = chooseText(language, topic.group.en, topic.group.de);
    let group = groups.find((g) => g.name === name);
    if (!group) {
      group = { name, topics: [] };
      groups.push(group);
    }
    group.topics.push(topic);
  }
  return groups;
}

export function HelpPage({ focusTopic, onRestartOnboarding }: HelpPageProps) {
  const { language } = useHelpContext();
  const text = (en: string, de: string) => chooseText(language, en, de);
  const [query, setQuery] = useState('');
  const [openTopic, setOpenTopic] = useState<string | null>(focusTopic);
  const search = useRef<HTMLInputElement>(null);

  const results = useMemo(() => searchHelpTopics(query, language), [query, language]);
  const groups = useMemo(() => groupHelpResults(results, language), [results, language]);
  const blank = query.trim() === '';
  const fewResults = !blank && results.length >= 1 && results.length <= 2;

  // A layout effect, so that F1's first step (which opens the topic under the pointer) is applied
  // before its second step asks for the search field.
  // The scroll waits for the next frame; F1's second step (focusTopic back to none) must not cancel it.
  const scrollFrame = useRef<number | null>(null);
  useLayoutEffect(() => {
    if (focusTopic === null) {
      search.current?.focus();
      return;
    }
    setQuery('');
    setOpenTopic(focusTopic);
    if (scrollFrame.current !== null) cancelAnimationFrame(scrollFrame.current);
    scrollFrame.current = requestAnimationFrame(() => {
      scrollFrame.current = null;
      document.getElementById(`help-${focusTopic}`)?.scrollIntoView({ behavior: 'smooth', block: 'center' });
    });
  }, [focusTopic]);
  useEffect(
    () => () => {
      if (scrollFrame.current !== null) cancelAnimationFrame(scrollFrame.current);
    },
    [],
  );

  return (
    <div translate="no" data-help-page="" className="flex flex-col gap-5">
      <header className="flex flex-col gap-3 border-b border-slate-800 pb-4">
        <div>
          <h2 className="text-xl font-semibold text-slate-100">{text('Help', 'Hilfe')}</h2>
          <p className="mt-1 text-sm text-slate-400">
            {text('Short answers about everything Sottovox can do.', 'Kurze Antworten zu allem, was Sottovox kann.')}
          </p>
        </div>
        <div className="relative">
          <span aria-hidden="true" className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-500">
            ⌕
          </span>
          <input
            ref={search}
            type="search"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            aria-label={text('Search help', 'Hilfe durchsuchen')}
            placeholder={text(
              'Search, e.g. “long dictation”, “signature”, “microphone” …',
              'Suchen, z. B. „lange diktieren“, „Signatur“, „Mikrofon“ …',
            )}
            className="w-full rounded-md border border-slate-700 bg-slate-900 py-2 pl-9 pr-3 text-sm text-slate-100 placeholder:text-slate-500 focus:border-cyan-500 focus:outline-none focus:ring-1 focus:ring-cyan-500"
          />
        </div>
      </header>

      {results.length === 0 && (
        <p role="status" className="rounded-lg border border-slate-800 bg-slate-900/60 px-4 py-3 text-sm text-slate-300">
          {text(
            'Nothing found. Try another word, or write to us under “About & feedback”.',
            'Nichts gefunden. Versuch es mit einem anderen Wort, oder schreib uns unter „Über & Feedback“.',
          )}
        </p>
      )}

      {groups.map((group) => (
        <section key={group.name} data-help-group={group.name} className="flex flex-col gap-2">
          {blank && <h3 className="px-1 text-xs font-semibold uppercase tracking-wider text-slate-500">{group.name}</h3>}
          <div className="divide-y divide-slate-800 overflow-hidden rounded-lg border border-slate-800 bg-slate-900/40">
            {group.topics.map((topic) => {
              const expanded = openTopic === topic.id || fewResults;
              return (
                <div key={topic.id} id={`help-${topic.id}`} data-expanded={expanded ? 'true' : 'false'} className={expanded ? 'bg-slate-800/40' : ''}>
                  <button
                    type="button"
                    aria-expanded={expanded}
                    onClick={() => setOpenTopic(expanded ? null : topic.id)}
                    className="flex w-full items-start justify-between gap-3 px-4 py-3 text-left hover:bg-slate-800/50"
                  >
                    <span className="flex flex-col gap-0.5">
                      <span className="text-sm font-medium text-slate-100">{text(topic.title.en, topic.title.de)}</span>
                      {!expanded && <span className="text-xs text-slate-400">{text(topic.short.en, topic.short.de)}</span>}
                    </span>
                    <span aria-hidden="true" className={`text-cyan-400 transition-transform ${expanded ? 'rotate-180' : ''}`}>
                      ⌄
                    </span>
                  </button>
                  {expanded && (
                    <div className="px-4 pb-4">
                      <HelpBody text={text(topic.body.en, topic.body.de)} />
                    </div>
                  )}
                </div>
              );
            })}
          </div>
        </section>
      ))}

      <div className="flex items-center justify-between gap-3 rounded-lg border border-cyan-900/60 bg-cyan-950/30 px-4 py-3">
        <span className="text-sm text-slate-200">{text('Want to see the introduction again?', 'Die Einführung noch einmal sehen?')}</span>
        <button
          type="button"
          onClick={onRestartOnboarding}
          className="rounded-md bg-cyan-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-cyan-500"
        >
          {text('Start introduction', 'Einführung starten')}
        </button>
      </div>
    </div>
  );
}

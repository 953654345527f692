// Dictionary entries proposed from the history: words the language model corrected the same way
// at least twice. Read afresh whenever the card is shown and whenever the dictionary changes.
import { useEffect, useRef, useState } from 'react';
import { suggestDictionaryEntries, suggestionKey, type SuggestedEntry, type SuggestionSource } from '../../../ai/dictionarySuggestions';
import type { DictionaryEntry } from '../../../ai/vocabulary';
import { chooseText } from '../../../shell/i18n';
import { readSetting, settingsStore, writeSetting } from '../../../shell/store';
import type { UiLanguage } from '../../../shell/translations';
import { buttonClass, Card, CardTitle, Hint, quietButtonClass } from '../textStyle/ui';

/** How many ignored suggestions are remembered; older ones may be proposed again. */
export const ignoredKeysMax = 500;

const listOf = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

export interface DictionarySuggestionsProps {
  language: UiLanguage;
  dictionary: DictionaryEntry[];
  onAdd: (incorrect: string, correct: string) => void;
}

export function DictionarySuggestions({ language, dictionary, onAdd }: DictionarySuggestionsProps) {
  const [suggestions, setSuggestions] = useState<SuggestedEntry[]>([]);
  const ignored = useRef<string[]>([]);
  const label = (en: string, de: string) => chooseText(language, en, de);

  useEffect(() => {
    let current = true;
    Promise.all([readSetting(settingsStore, 'dictation-history'), readSetting(settingsStore, 'dictionary-ignored')]).then(
      ([history, ignoredKeys]) => {
        if (!current) return;
        ignored.current = listOf<string>(ignoredKeys).filter((key) => typeof key === 'string');
        setSuggestions(suggestDictionaryEntries(listOf<SuggestionSource>(history), dictionary, ignored.current));
      },
      // A failed read leaves the card as it was.
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [dictionary]);

  const ignore = (suggestion: SuggestedEntry) => {
    const key = suggestionKey(suggestion);
    ignored.current = [...ignored.current, key].slice(-ignoredKeysMax);
    setSuggestions((shown) => shown.filter((s) => suggestionKey(s) !== key));
    void writeSetting(settingsStore, 'dictionary-ignored', ignored.current);
  };

  if (suggestions.length === 0) return null;
  return (
    <Card translate="no" data-card="suggestions" className="border-cyan-900/60">
      <CardTitle>{label('Suggestions from your history', 'Vorschläge aus deinem Verlauf')}</CardTitle>
      <Hint className="mt-1">
        {label(
          'The AI corrected these words more than once. As dictionary entries they are recognised correctly right away.',
          'Diese Wörter hat die KI mehrfach korrigiert. Im Wörterbuch werden sie gleich bei der Erkennung richtig geschrieben.',
        )}
      </Hint>
      <ul className="mt-3 flex flex-col gap-2">
        {suggestions.map((s) => (
          <li key={suggestionKey(s)} data-suggestion={suggestionKey(s)} className="flex items-center gap-3 rounded-md bg-slate-950 px-3 py-2 text-sm">
            <span className="text-slate-400">{s.incorrect}</span>
            <span aria-hidden="true" className="text-slate-500">
              →
            </span>
            <span className="font-medium text-slate-100">{s.correct}</span>
            <span className="text-xs text-slate-500">{s.count}×</span>
            <span className="ml-auto flex gap-2">
              <button type="button" className={buttonClass} onClick={() => onAdd(s.incorrect, s.correct)}>
                {label('Add', 'Übernehmen')}
              </button>
              <button type="button" className={quietButtonClass} onClick={() => ignore(s)}>
                {label('Ignore', 'Ignorieren')}
              </button>
            </span>
          </li>
        ))}
      </ul>
    </Card>
  );
}

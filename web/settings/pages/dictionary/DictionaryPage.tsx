// The personal dictionary: words speech-to-text gets wrong and how they are to be written, with
// suggestions from the history on top.
import type { KeyboardEvent } from 'react';
import type { DictionaryEntry } from '../../../ai/vocabulary';
import { HelpHint } from '../../../help/HelpHint';
import type { ChooseText } from '../../../shell/i18n';
import type { UiLanguage } from '../../../shell/translations';
import { buttonClass, Card, CardTitle, inputClass, PageHeading } from '../textStyle/ui';
import { DictionarySuggestions } from './DictionarySuggestions';

export interface DictionaryPageProps {
  appLanguage: UiLanguage;
  label: ChooseText;
  dictionary: DictionaryEntry[];
  newIncorrect: string;
  setNewIncorrect: (text: string) => void;
  newCorrect: string;
  setNewCorrect: (text: string) => void;
  addDictionaryEntry: (incorrect: string, correct: string) => Promise<void>;
  handleAddWord: () => Promise<void>;
  handleRemoveWord: (id: string) => Promise<void>;
}

export function DictionaryPage(props: DictionaryPageProps) {
  const { appLanguage, label, dictionary, handleAddWord, handleRemoveWord } = props;
  const onEnter = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void handleAddWord();
    }
  };

  return (
    <div className="flex flex-col gap-5">
      <PageHeading>
        <span>Personal Dictionary</span>
        <HelpHint topic="dictionary" />
      </PageHeading>

      <DictionarySuggestions language={appLanguage} dictionary={dictionary} onAdd={(i, c) => void props.addDictionaryEntry(i, c)} />

      <Card data-card="add-word">
        <CardTitle>Add New Word</CardTitle>
        <div className="mt-3 flex items-center gap-2">
          <input
            type="text"
            className={inputClass}
            placeholder="If STT hears..."
            value={props.newIncorrect}
            onChange={(event) => props.setNewIncorrect(event.target.value)}
            onKeyDown={onEnter}
          />
          <span aria-hidden="true" className="text-slate-500">
            →
          </span>
          <input
            type="text"
            className={inputClass}
            placeholder="Replace it with..."
            value={props.newCorrect}
            onChange={(event) => props.setNewCorrect(event.target.value)}
            onKeyDown={onEnter}
          />
          <button type="button" translate="no" className={buttonClass} onClick={() => void handleAddWord()}>
            {label('Add', 'Hinzufügen')}
          </button>
        </div>
      </Card>

      <section className="flex flex-col gap-2">
        <h3 className="text-sm font-medium uppercase tracking-wide text-slate-400">Your saved words</h3>
        {dictionary.length === 0 ? (
          <p className="rounded-lg border border-dashed border-slate-800 p-4 text-center text-sm text-slate-500">No rules yet. Try adding one above!</p>
        ) : (
          <ul className="flex flex-col gap-1.5">
            {dictionary.map((entry) => (
              <li key={entry.id} data-entry={entry.id} className="flex items-center gap-3 rounded-md border border-slate-800 bg-slate-900/60 px-3 py-2 text-sm">
                <span translate="no" className="text-slate-400">
                  "{entry.incorrect}"
                </span>
                <span aria-hidden="true" className="text-slate-500">
                  →
                </span>
                <span translate="no" className="font-medium text-slate-100">
                  "{entry.correct}"
                </span>
                <button
                  type="button"
                  title="Remove this word"
                  className="ml-auto rounded px-2 py-0.5 text-slate-500 hover:bg-red-500/10 hover:text-red-300"
                  onClick={() => void handleRemoveWord(entry.id)}
                >
                  ✕
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

// The question settings: each control changes one field through updateQuestionMode, which applies
// it to the record as stored now.
import type { QuestionModeSettings } from '../../../answers/questionSettings';
import type { ChooseText } from '../../../shell/i18n';
import { HelpHint } from '../../../help/HelpHint';
import { Card, CardTitle, CheckRow, inputClass, selectClass } from './ui';

export interface QuestionCardProps {
  label: ChooseText;
  questionMode: QuestionModeSettings;
  updateQuestionMode: (changes: Partial<QuestionModeSettings>) => Promise<void>;
}

export function QuestionCard({ label, questionMode, updateQuestionMode }: QuestionCardProps) {
  const change = (changes: Partial<QuestionModeSettings>) => void updateQuestionMode(changes);
  return (
    <Card translate="no" data-card="question">
      <div className="flex items-center justify-between">
        <CardTitle>{label('Ask a question', 'Frage stellen')}</CardTitle>
        <HelpHint topic="question" align="right" />
      </div>
      <div className="mt-2 flex flex-col">
        <CheckRow
          name="question-enabled"
          checked={questionMode.enabled}
          onChange={() => change({ enabled: !questionMode.enabled })}
          title={label('Answer questions that start with a keyword', 'Fragen mit Schlüsselwort beantworten')}
          hint={label(
            'Say e.g. "Sottovox, what is a haiku?": the answer appears and nothing is typed.',
            'Sag z. B. „Sottovox, was ist ein Haiku?“: Die Antwort erscheint, es wird nichts eingetippt.',
          )}
        />
        {questionMode.enabled && (
          <div className="ml-8 mt-1 flex flex-col gap-2">
            <label className="flex flex-col gap-1 text-sm text-slate-300">
              {label('Keyword(s), comma separated', 'Schlüsselwort(e), durch Komma getrennt')}
              <input
                type="text"
                className={inputClass}
                placeholder="Sottovox"
                value={questionMode.keywords}
                onChange={(event) => change({ keywords: event.target.value })}
              />
            </label>
            <CheckRow
              name="question-close-outside"
              checked={questionMode.closeOnClickOutside}
              onChange={() => change({ closeOnClickOutside: !questionMode.closeOnClickOutside })}
              title={label(
                'Close the answer when clicking outside it (the X always closes it)',
                'Antwort schließen, wenn außerhalb geklickt wird (das X schließt immer)',
              )}
            />
            <label className="flex flex-col gap-1 text-sm text-slate-300">
              {label('Show the answer', 'Antwort zeigen')}
              <select
                className={selectClass}
                value={questionMode.answerDisplay}
                onChange={(event) => change({ answerDisplay: event.target.value === 'window' ? 'window' : 'overlay' })}
              >
                <option value="overlay">
                  {label('In the overlay (opens up away from its screen edge)', 'Im Overlay (klappt vom Bildschirmrand weg auf)')}
                </option>
                <option value="window">{label('In a separate window', 'In einem eigenen Fenster')}</option>
              </select>
            </label>
            <CheckRow
              name="question-web-search"
              checked={questionMode.webSearch}
              onChange={() => change({ webSearch: !questionMode.webSearch })}
              title={label(
                'Search the web for current questions (news, weather, prices, “today”, or “search the web”).',
                'Bei aktuellen Fragen im Web suchen (Nachrichten, Wetter, Preise, „heute“ oder „such im Web“).',
              )}
              hint={
                <>
                  {label('Costs about half a cent per search with your provider', 'Kostet beim Anbieter etwa einen halben Cent pro Suche')}.{' '}
                  {label('Not available with OpenAI.', 'Mit OpenAI nicht verfügbar.')}
                </>
              }
            />
            {questionMode.answerDisplay === 'window' && (
              <label className="flex flex-col gap-1 text-sm text-slate-300">
                {label('After closing the answer', 'Nach dem Schließen der Antwort')}
                <select
                  className={selectClass}
                  value={questionMode.afterClose}
                  onChange={(event) => change({ afterClose: event.target.value === 'keep' ? 'keep' : 'hide' })}
                >
                  <option value="hide">{label('Hide immediately', 'Sofort ausblenden')}</option>
                  <option value="keep">{label('Keep visible (minimised in the taskbar)', 'Sichtbar lassen (in der Taskleiste minimiert)')}</option>
                </select>
              </label>
            )}
            <p className="text-xs text-slate-400">
              {label(
                'The last answer can always be reopened from the tray menu: “Last answer”.',
                'Die letzte Antwort lässt sich jederzeit über das Tray-Menü öffnen: „Last answer“.',
              )}
            </p>
            <CheckRow
              name="question-auto-copy"
              checked={questionMode.autoCopy}
              onChange={() => change({ autoCopy: !questionMode.autoCopy })}
              title={label(
                'Copy answer to clipboard automatically (Ctrl+V pastes it anywhere)',
                'Antwort automatisch in die Zwischenablage kopieren (Strg+V fügt sie überall ein)',
              )}
            />
          </div>
        )}
      </div>
    </Card>
  );
}

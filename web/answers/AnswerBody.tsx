// The content shared by the answer panel and the answer window: the question, then the state's
// answer, notice or error, and the web sources. Every text is rendered as text, never as markup.
import type { AnswerSource } from '../ai/webAnswers';
import type { UrlOpener } from '../shell/services';
import type { ChooseText } from '../shell/translations';
import type { AnswerState } from './answerRecords';
import { useWordReveal } from './useWordReveal';

let openerLoad: Promise<UrlOpener> | undefined;

// The opener is loaded on the first click only.
function loadOpener(): Promise<UrlOpener> {
  openerLoad ??= import('../shell/services')
    .then((services) => services.opener)
    .catch((error: unknown) => {
      openerLoad = undefined;
      throw error;
    });
  return openerLoad;
}

export async function openSource(url: string): Promise<void> {
  try {
    await (await loadOpener()).openUrl(url);
  } catch (error) {
    console.error('Opening the source failed:', error);
  }
}

// Sources come from a service reply or the store; show whatever is there as plain text.
function sourceText(source: unknown, key: 'url' | 'title'): string {
  if (typeof source !== 'object' || source === null) return '';
  const value = (source as Record<string, unknown>)[key];
  return typeof value === 'string' ? value : '';
}

function Sources({ sources, label }: { sources: readonly AnswerSource[]; label: ChooseText }) {
  return (
    <div className="mt-3 border-t border-gray-700/60 pt-2" data-answer-sources="">
      <div className="mb-1 text-xs font-semibold uppercase tracking-wide text-gray-400">{label('Sources', 'Quellen')}</div>
      <ol className="space-y-0.5 text-xs">
        {sources.map((source, index) => {
          const url = sourceText(source, 'url');
          return (
            <li key={`${index}-${url}`} className="truncate">
              <button
                type="button"
                title={url}
                className="max-w-full truncate text-left text-cyan-300 hover:text-cyan-200 hover:underline"
                onClick={() => void openSource(url)}
              >
                {`${index + 1}. ${sourceText(source, 'title')}`}
              </button>
            </li>
          );
        })}
      </ol>
    </div>
  );
}

export interface AnswerBodyProps {
  state: AnswerState | null | undefined;
  label: ChooseText;
  /** undefined: the answer at once (answer window); false/true: the panel's word reveal. */
  reveal?: boolean;
}

export function AnswerBody({ state, label, reveal }: AnswerBodyProps) {
  const ready = state?.status === 'ready';
  const { visible, done } = useWordReveal(ready ? state.answer : '', ready ? reveal : undefined);

  if (!state) {
    return <p className="text-sm text-gray-400">{label('No question asked yet.', 'Noch keine Frage gestellt.')}</p>;
  }
  return (
    <div className="text-sm leading-relaxed">
      <p className="mb-2 whitespace-pre-wrap text-xs text-gray-400" data-answer-question="">
        {state.question}
      </p>
      {state.status === 'pending' && (
        <p className="animate-pulse text-gray-300" data-answer-status="pending">
          {state.searching ? label('Searching the web…', 'Suche im Web …') : label('Thinking…', 'Denke nach …')}
        </p>
      )}
      {state.status === 'error' && (
        <p className="text-amber-400" data-answer-status="error">
          {label(
            'No answer could be fetched. Check your provider and API key in Settings.',
            'Es konnte keine Antwort geladen werden. Prüfe Anbieter und API-Schlüssel in den Einstellungen.',
          )}
        </p>
      )}
      {ready && (
        <p className="select-text whitespace-pre-wrap break-words text-gray-100" data-answer-text="">
          {visible}
        </p>
      )}
      {ready && done && state.sources.length > 0 && <Sources sources={state.sources} label={label} />}
    </div>
  );
}

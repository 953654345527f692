// Voice snippets: short trigger phrases that the dictation replaces by a stored text block.
import type { VoiceSnippet } from '../../../ai/snippets';
import { HelpHint } from '../../../help/HelpHint';
import type { ChooseText } from '../../../shell/i18n';
import { buttonClass, Card, CardTitle, Hint, inputClass, PageHeading, quietButtonClass } from '../textStyle/ui';

export interface SnippetsPageProps {
  label: ChooseText;
  snippets: VoiceSnippet[];
  editingSnippetId: string | null;
  newSnippetTrigger: string;
  setNewSnippetTrigger: (text: string) => void;
  newSnippetContent: string;
  setNewSnippetContent: (text: string) => void;
  handleSaveSnippet: () => Promise<void>;
  handleEditSnippet: (snippet: VoiceSnippet) => Promise<void>;
  handleCancelEditSnippet: () => Promise<void>;
  handleRemoveSnippet: (id: string) => Promise<void>;
}

const iconButton = 'rounded px-2 py-0.5 text-slate-500 hover:bg-slate-800 hover:text-slate-200';

export function SnippetsPage(props: SnippetsPageProps) {
  const { label, snippets, editingSnippetId } = props;
  const editing = editingSnippetId !== null;

  return (
    <div className="flex flex-col gap-5">
      <header className="flex flex-col gap-1">
        <PageHeading>
          <span>Voice Snippets (Macros)</span>
          <HelpHint topic="snippets" />
        </PageHeading>
        <p className="text-sm text-slate-400">Say a short trigger phrase to automatically inject a large text block.</p>
      </header>

      <Card data-card="snippet-editor" data-editing={editing ? 'true' : undefined} className={editing ? 'border-cyan-500/70 ring-1 ring-cyan-500/40' : ''}>
        <CardTitle>{editing ? 'Edit Snippet' : 'Create New Snippet'}</CardTitle>
        <label className="mt-3 flex flex-col gap-1 text-sm text-slate-300">
          <span>Trigger Phrase</span>
          <span translate="no">
            <input
              type="text"
              className={inputClass}
              placeholder={label("e.g. 'insert weekly update'", 'z. B. „Wochenupdate einfügen“')}
              value={props.newSnippetTrigger}
              onChange={(event) => props.setNewSnippetTrigger(event.target.value)}
            />
          </span>
        </label>
        <label className="mt-3 flex flex-col gap-1 text-sm text-slate-300">
          <span>Expansion Block (Markdown supported)</span>
          <span translate="no">
            <textarea
              rows={4}
              className={inputClass}
              placeholder={label(
                'Hi team,\nHere is the update for this week:\n- \n- \nBest regards',
                'Hallo Team,\nhier das Update für diese Woche:\n- \n- \nViele Grüße',
              )}
              value={props.newSnippetContent}
              onChange={(event) => props.setNewSnippetContent(event.target.value)}
            />
          </span>
        </label>
        <div className="mt-3 flex justify-end gap-2">
          {editing && (
            <button type="button" className={quietButtonClass} onClick={() => void props.handleCancelEditSnippet()}>
              Cancel
            </button>
          )}
          <button type="button" className={buttonClass} onClick={() => void props.handleSaveSnippet()}>
            {editing ? 'Update Snippet' : 'Save Snippet'}
          </button>
        </div>
      </Card>

      <section className="flex flex-col gap-2">
        <h3 className="text-sm font-medium uppercase tracking-wide text-slate-400">Your saved snippets</h3>
        {snippets.length === 0 ? (
          <p className="rounded-lg border border-dashed border-slate-800 p-4 text-center text-sm text-slate-500">
            No snippets created yet. Add one above to start!
          </p>
        ) : (
          <ul className="flex flex-col gap-2">
            {snippets.map((snippet) => (
              <li key={snippet.id} data-snippet={snippet.id} className="rounded-lg border border-slate-800 bg-slate-900/60 p-3">
                <div className="flex items-start gap-3">
                  <div className="flex min-w-0 flex-1 flex-col gap-2">
                    <Hint>When you say:</Hint>
                    <p translate="no" className="text-sm font-medium text-cyan-200">
                      "{snippet.trigger}"
                    </p>
                    <Hint>It replaces it with:</Hint>
                    <p translate="no" className="whitespace-pre-wrap rounded-md bg-slate-950 p-2 text-sm text-slate-200">
                      {snippet.content}
                    </p>
                  </div>
                  <div className="flex shrink-0 gap-1">
                    <button type="button" title="Edit snippet" className={iconButton} onClick={() => void props.handleEditSnippet(snippet)}>
                      ✎
                    </button>
                    <button
                      type="button"
                      title="Delete snippet"
                      className={`${iconButton} hover:bg-red-500/10 hover:text-red-300`}
                      onClick={() => void props.handleRemoveSnippet(snippet.id)}
                    >
                      ✕
                    </button>
                  </div>
                </div>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

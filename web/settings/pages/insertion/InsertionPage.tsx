// The insertion and clipboard page: how the finished text is inserted and where, the automatic
// Enter, and whether the clipboard assistant may use the copied text, with its trigger words.
import type { AiFilterSettings, FilterKey } from '../../../ai/cleanupPrompt';
import type { ChooseText, UiLanguage } from '../../../shell/translations';
import { shownSwitches } from '../textStyle/presets';
import { Card, CheckRow, inputClass, PageHeading } from '../textStyle/ui';
import { InsertionSettings } from './InsertionSettings';

export interface InsertionPageProps {
  appLanguage: UiLanguage;
  label: ChooseText;
  filters: AiFilterSettings;
  handleFilterToggle: (key: FilterKey) => Promise<void>;
  clipboardTrigger: string;
  handleClipboardTriggerChange: (text: string) => Promise<void>;
}

export function InsertionPage({ appLanguage, label, filters, handleFilterToggle, clipboardTrigger, handleClipboardTriggerChange }: InsertionPageProps) {
  const switches = shownSwitches(filters);
  return (
    <div className="flex flex-col gap-5">
      <header translate="no" className="flex flex-col gap-1">
        <PageHeading>{label('Insertion & clipboard', 'Einfügen & Zwischenablage')}</PageHeading>
        <p className="text-sm text-slate-400">
          {label(
            'Insertion method, automatic Enter and AI clipboard context are separate choices.',
            'Einfügemethode, automatisches Enter und KI-Zwischenablagekontext sind getrennte Einstellungen.',
          )}
        </p>
      </header>

      <InsertionSettings lang={appLanguage} />

      <Card data-card="insertion-switches" className="flex flex-col">
        <CheckRow
          name="auto_enter"
          checked={switches.auto_enter}
          onChange={() => void handleFilterToggle('auto_enter')}
          title="Auto-Submit (Press Enter)"
          hintTranslate="no"
          hint={label(
            "Automatically presses the 'Enter' key after inserting the dictated text to send messages instantly.",
            'Drückt nach dem Einfügen die Eingabetaste, damit Nachrichten sofort abgeschickt werden.',
          )}
        />
        <CheckRow
          name="use_clipboard"
          checked={switches.use_clipboard}
          onChange={() => void handleFilterToggle('use_clipboard')}
          title="Enable Clipboard AI Context"
          hintTranslate="no"
          hint={label(
            'Allows the AI to access your copied text if you say "Summarize this", "Fix this", etc.',
            'Die KI darf deinen kopierten Text nutzen, wenn du z. B. „Zwischenablage, fasse das zusammen“ sagst.',
          )}
        />
        {switches.use_clipboard && (
          <label className="ml-8 mt-1 flex flex-col gap-1 text-sm text-slate-300" data-field="clipboard-trigger">
            <span>
              <span>Custom Trigger Word(s) </span>
              <span translate="no" className="text-xs text-slate-500">
                (Comma separated)
              </span>
            </span>
            <input
              type="text"
              translate="no"
              className={inputClass}
              placeholder="e.g. Zwischenablage, Clipboard, AI..."
              value={clipboardTrigger}
              onChange={(event) => void handleClipboardTriggerChange(event.target.value)}
            />
          </label>
        )}
      </Card>
    </div>
  );
}

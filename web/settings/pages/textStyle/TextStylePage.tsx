// The Text & style page: the global filter preset and switches with their preview, the question
// settings, the output language and, at its foot, the app-specific writing styles.
import type { AiFilterSettings, FilterKey } from '../../../ai/cleanupPrompt';
import type { OutputLanguage } from '../../../ai/styles';
import type { QuestionModeSettings } from '../../../answers/questionSettings';
import { HelpHint } from '../../../help/HelpHint';
import type { ChooseText } from '../../../shell/i18n';
import type { UiLanguage } from '../../../shell/translations';
import { CollapsibleSection } from '../../CollapsibleSection';
import { sectionDefaults, type SectionId } from '../../sections';
import { AppStyleSettings } from './appStyles/AppStyleSettings';
import { previewFilters, previewSamples } from './preview';
import { shownPreset, shownSwitches } from './presets';
import { QuestionCard } from './QuestionCard';
import { Card, CardTitle, CheckRow, Hint, PageHeading, selectClass } from './ui';

export interface TextStylePageProps {
  appLanguage: UiLanguage;
  label: ChooseText;
  filters: AiFilterSettings;
  handlePresetChange: (preset: string) => Promise<void>;
  handleFilterToggle: (key: FilterKey) => Promise<void>;
  targetLanguage: OutputLanguage | string | null;
  handleLanguageChange: (value: string) => Promise<void>;
  setActiveTab: (id: SectionId) => void;
  questionMode: QuestionModeSettings;
  updateQuestionMode: (changes: Partial<QuestionModeSettings>) => Promise<void>;
}

// The output languages with their English-only texts (the page translator shows the German).
const languageOptions: ReadonlyArray<readonly [string, string]> = [
  ['off', 'Off (Original Language)'],
  ['English', 'English'],
  ['German', 'German'],
  ['Spanish', 'Spanish'],
  ['French', 'French'],
  ['Italian', 'Italian'],
  ['Russian', 'Russian'],
  ['Japanese', 'Japanese'],
  ['Mandarin', 'Mandarin (Chinese)'],
];

// The four switches of the rules block: key, English-only title (the translator shows the German), hint.
const ruleSwitches: ReadonlyArray<readonly [FilterKey, string, string, string]> = [
  ['remove_fillers', 'Remove Filler Words', 'Deletes sounds like "uh", "um", "äh", "also".', 'Entfernt Laute wie „äh“, „ähm“, „also“, „halt“.'],
  ['fix_grammar', 'Fix Grammar & Punctuation', 'Corrects spoken errors into readable, proper sentences.', 'Macht aus gesprochener Sprache saubere, gut lesbare Sätze.'],
  ['add_emojis', 'Add Fitting Emojis', 'Automatically inserts emojis matching the sentiment of the text.', 'Fügt Emojis ein, die zur Stimmung des Textes passen.'],
  [
    'bullet_points',
    'Auto-Format Lists',
    'If you list items (e.g., "first... second..."), format them as Markdown bullets.',
    'Aufzählungen („erstens … zweitens …“) werden zu Stichpunkten.',
  ],
];


export function TextStylePage(props: TextStylePageProps) {
  const { appLanguage, label, filters, handlePresetChange, handleFilterToggle, targetLanguage, handleLanguageChange, setActiveTab } = props;
  const switches = shownSwitches(filters);
  const toggle = (key: FilterKey) => () => void handleFilterToggle(key);

  return (
    <div className="flex flex-col gap-5">
      <header className="flex flex-col gap-1">
        <PageHeading>
          <span translate="no">{label('Text & style', 'Text & Stil')}</span>
          <HelpHint topic="styles" />
        </PageHeading>
        <p className="text-sm text-slate-400">Configure how the AI refines your spoken text.</p>
      </header>

      <div translate="no" className="flex flex-col gap-1">
        <h3 className="font-medium text-slate-100">{label('Global defaults', 'Globale Vorgaben')}</h3>
        <Hint>
          {label(
            'These defaults apply unless an enabled app-specific style overrides them.',
            'Diese Vorgaben gelten, sofern kein aktivierter programmabhängiger Stil sie überschreibt.',
          )}
        </Hint>
        <button type="button" className="self-start text-sm text-cyan-300 hover:text-cyan-200 hover:underline" onClick={() => setActiveTab('toggles')}>
          {label('Advanced: keyboard & voice shortcuts', 'Erweitert: Tastatur- & Sprach-Schnellschalter')}
        </button>
      </div>

      <Card data-card="preset">
        <CardTitle>Filter preset</CardTitle>
        <Hint translate="no" className="mt-1">
          {label('Selecting a preset automatically sets up the filters below.', 'Eine Vorlage stellt die Filter darunter automatisch ein.')}
        </Hint>
        <select
          className={`${selectClass} mt-3 w-full`}
          aria-label="Filter preset"
          value={shownPreset(filters?.preset)}
          onChange={(event) => void handlePresetChange(event.target.value)}
        >
          <option value="default">Default (Balanced & Professional)</option>
          <option value="casual">Casual (Relaxed, adds Emojis)</option>
          <option value="developer">Developer (Preserves camelCase & code syntax)</option>
          <option value="custom" disabled hidden>
            Custom
          </option>
        </select>
      </Card>

      <QuestionCard label={label} questionMode={props.questionMode} updateQuestionMode={props.updateQuestionMode} />

      <Card data-card="output-language">
        <div className="flex items-center justify-between">
          <CardTitle>Output Language (Auto-Translate)</CardTitle>
          <HelpHint topic="translate" align="right" />
        </div>
        <Hint translate="no" className="mt-1">
          {label(
            'Dictate in any language. Sottovox translates the final text into the language selected below.',
            'Sprich in beliebiger Sprache. Sottovox übersetzt den fertigen Text in die unten gewählte Sprache.',
          )}
        </Hint>
        <select
          className={`${selectClass} mt-3 w-full`}
          aria-label="Output Language (Auto-Translate)"
          value={targetLanguage ?? 'off'}
          onChange={(event) => void handleLanguageChange(event.target.value)}
        >
          {languageOptions.map(([value, text]) => (
            <option key={value} value={value}>
              {text}
            </option>
          ))}
        </select>
      </Card>

      <CollapsibleSection
        title="Individual Processing Rules"
        description="Fine-tune the processing applied to every dictation."
        defaultOpen={sectionDefaults.globalRules.defaultOpen}
      >
        <div className="flex flex-col">
          {ruleSwitches.map(([key, title, en, de]) => (
            <CheckRow key={key} name={key} checked={switches[key]} onChange={toggle(key)} title={title} hintTranslate="no" hint={label(en, de)} />
          ))}
          <details className="mt-2 rounded-md border border-slate-800 px-3 py-2" open={sectionDefaults.processingAdvanced.defaultOpen}>
            <summary translate="no" className="cursor-pointer text-sm text-slate-300">
              {label('Processing – advanced', 'Verarbeitung – erweitert')}
            </summary>
            <CheckRow
              name="preserve_code"
              checked={switches.preserve_code}
              onChange={toggle('preserve_code')}
              title="Preserve Code Casing & Syntax"
              hintTranslate="no"
              hint={
                <>
                  {label('Stops the AI from turning variables like ', 'Verhindert, dass die KI Variablen wie ')}
                  <code className="rounded bg-slate-800 px-1 text-cyan-200">userId</code>
                  {label(' into "User ID".', ' zu „User ID“ macht.')}
                </>
              }
            />
          </details>
        </div>
      </CollapsibleSection>

      <Card data-card="preview">
        <CardTitle>Filter Preview</CardTitle>
        <Hint translate="no" className="mt-1">
          {label('How the current rules affect a messy spoken sentence.', 'So wirken die aktuellen Regeln auf einen holprig gesprochenen Satz.')}
        </Hint>
        <div className="mt-3 grid gap-3 md:grid-cols-2">
          <div className="flex flex-col gap-1">
            <span className="text-xs font-medium uppercase tracking-wide text-slate-500">Raw STT Input:</span>
            <p translate="no" data-preview="raw" className="whitespace-pre-wrap rounded-md bg-slate-950 p-3 text-sm italic text-slate-400">
              {label(`"${previewSamples.en}"`, `„${previewSamples.de}“`)}
            </p>
          </div>
          <div className="flex flex-col gap-1">
            <span className="text-xs font-medium uppercase tracking-wide text-slate-500">Processed Output:</span>
            <p translate="no" data-preview="processed" className="whitespace-pre-wrap rounded-md border border-cyan-900/60 bg-slate-950 p-3 text-sm text-slate-100">
              {previewFilters(switches, appLanguage)}
            </p>
          </div>
        </div>
      </Card>

      <section translate="no" aria-label={label('App-specific styles', 'Programmabhängige Stile')} className="flex flex-col gap-3 border-t border-slate-800 pt-5">
        <h3 className="font-medium text-slate-100">{label('App-specific styles', 'Programmabhängige Stile')}</h3>
        <Hint>
          {label(
            'When enabled, matching app styles override global filters and output language. Switching off keeps your rules.',
            'Wenn aktiviert, überschreiben passende Programmstile globale Filter und Ausgabesprache. Ausschalten behält deine Regeln.',
          )}
        </Hint>
        <AppStyleSettings language={appLanguage} />
      </section>
    </div>
  );
}

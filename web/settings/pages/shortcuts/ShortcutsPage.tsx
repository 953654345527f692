// The keyboard and voice shortcuts page: a system-wide shortcut per clean-up filter, captured from
// the next key-down, and a spoken phrase per filter that switches it when a whole dictation is
// nothing but that phrase.
import type { Dispatch, SetStateAction } from 'react';
import type { FeatureToggleId } from '../../../overlay/dictationToggles';
import { CollapsibleSection } from '../../CollapsibleSection';
import type { FeatureShortcuts, VoiceToggles } from '../../state/values';
import { ClearButton, PageHeader } from '../recording/ui';
import { featureRows, isSet, refusalText, refusalsWith, type Accent } from './accelerator';

export interface ShortcutsPageProps {
  label: (en: string, de: string) => string;
  setRecordingFeatureId: (id: FeatureToggleId | null) => void;
  recordingFeatureId: FeatureToggleId | null;
  featureShortcuts: FeatureShortcuts;
  handleClearFeatureShortcut: (id: FeatureToggleId) => Promise<void>;
  voiceToggles: VoiceToggles;
  updateVoiceToggle: (id: FeatureToggleId, phrase: string) => Promise<void>;
  shortcutRefusals: Record<string, string>;
  setShortcutRefusals: Dispatch<SetStateAction<Record<string, string>>>;
}

const accentText: Record<Accent, string> = { cyan: 'text-cyan-300', amber: 'text-amber-300' };
const accentListening: Record<Accent, string> = {
  cyan: 'border-cyan-400 bg-cyan-500/20 text-cyan-200 animate-pulse',
  amber: 'border-amber-400 bg-amber-500/20 text-amber-200 animate-pulse',
};
const keyButton = 'min-w-[9rem] rounded-md border px-3 py-1.5 text-left font-mono text-xs transition-colors';
const keyIdle = 'border-slate-700 bg-slate-800 text-slate-200 hover:border-slate-500';

export function ShortcutsPage(props: ShortcutsPageProps) {
  const { label, recordingFeatureId, featureShortcuts, voiceToggles, shortcutRefusals } = props;

  const startCapture = (id: FeatureToggleId) => {
    props.setShortcutRefusals((current) => refusalsWith(current, id, null));
    props.setRecordingFeatureId(id);
  };

  return (
    <div className="flex max-w-3xl flex-col gap-5">
      <PageHeader title={label('Keyboard & voice shortcuts', 'Tastatur- & Sprach-Schnellschalter')} topic="feature-shortcuts">
        <p className="text-sm text-slate-400">
          {label(
            'Switch filters on and off by key or by voice, without opening this window.',
            'Filter per Taste oder Sprache umschalten, ohne dieses Fenster zu öffnen.',
          )}
        </p>
        <p className="text-xs text-slate-500">
          {label(
            'Optional extras: filter presets and filters already cover everyday use. Open a section only if you want to switch filters without this window.',
            'Optionale Extras: Filtervorlagen und Filter decken den Alltag bereits ab. Öffne einen Bereich nur, wenn du Filter ohne dieses Fenster umschalten willst.',
          )}
        </p>
      </PageHeader>

      <CollapsibleSection title="Feature Toggle Shortcuts" description="Quickly enable or disable AI filters via your keyboard.">
        <ul className="flex flex-col divide-y divide-slate-800" data-block="feature-shortcuts">
          {featureRows.map((row) => {
            const text = featureShortcuts[row.id];
            const listening = recordingFeatureId === row.id;
            const refusal = shortcutRefusals[row.id];
            return (
              <li key={row.id} data-feature={row.id} className="flex flex-col gap-1 py-2">
                <div className="flex items-center justify-between gap-3">
                  <span className="text-sm text-slate-200">{row.label}</span>
                  <div className="flex items-center gap-1">
                    <button
                      type="button"
                      data-shortcut-button={row.id}
                      className={`${keyButton} ${listening ? accentListening[row.accent] : keyIdle}`}
                      onClick={() => startCapture(row.id)}
                    >
                      {listening ? (
                        <span>Listening...</span>
                      ) : isSet(text) ? (
                        <span translate="no">{text}</span>
                      ) : (
                        <span translate="no" className="text-slate-400">
                          {label('Not set', 'Nicht belegt')}
                        </span>
                      )}
                    </button>
                    <span className="w-8">
                      {isSet(text) && (
                        <ClearButton
                          tooltip="Clear shortcut"
                          target={{ 'data-clear-shortcut': row.id }}
                          onClick={() => void props.handleClearFeatureShortcut(row.id)}
                        />
                      )}
                    </span>
                  </div>
                </div>
                {refusal !== undefined && (
                  <p translate="no" role="alert" data-refusal={row.id} className="text-xs text-rose-300">
                    {refusalText(label, refusal)}
                  </p>
                )}
              </li>
            );
          })}
        </ul>
      </CollapsibleSection>

      <CollapsibleSection
        title="Voice Toggle Triggers"
        description="Speak a phrase to activate a toggle. Leave it blank to disable it."
      >
        <ul className="flex flex-col divide-y divide-slate-800" data-block="voice-toggles">
          {featureRows.map((row) => {
            const phrase = voiceToggles[row.id] ?? '';
            const field = `voice-toggle-${row.id}`;
            return (
              <li key={row.id} data-feature={row.id} className="flex items-center justify-between gap-3 py-2">
                <label htmlFor={field} className={`text-sm ${accentText[row.accent]}`}>
                  {row.label}
                </label>
                <div className="flex items-center gap-1">
                  <input
                    id={field}
                    type="text"
                    translate="no"
                    value={phrase}
                    placeholder={label('e.g. "emojis on"', 'z. B. „Emojis an“')}
                    className="w-56 rounded-md border border-slate-700 bg-slate-800 px-3 py-1.5 text-sm text-slate-100 placeholder:text-slate-500 focus:border-cyan-500 focus:outline-none"
                    onChange={(event) => void props.updateVoiceToggle(row.id, event.target.value)}
                  />
                  <span className="w-8">
                    {phrase !== '' && (
                      <ClearButton tooltip="Clear trigger" target={{ 'data-clear-trigger': row.id }} onClick={() => void props.updateVoiceToggle(row.id, '')} />
                    )}
                  </span>
                </div>
              </li>
            );
          })}
        </ul>
      </CollapsibleSection>
    </div>
  );
}

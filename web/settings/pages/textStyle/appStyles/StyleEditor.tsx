// The writing styles: one row per style (the neutral one aside); an open row edits its name and
// instruction, its per-style options, and tries the style on a sample sentence.
import { useRef, useState } from 'react';
import {
  defaultStyleGuidance,
  editStyleGuidance,
  germanStyleGuidance,
  isBuiltInStyle,
  listStyles,
  newStyleId,
  outputLanguages,
  setStyleOption,
  styleFilterKeys,
  styleGuidanceMax,
  styleNameMax,
  styleOptionsFor,
  type StyleListRow,
  type StyleSettings,
} from '../../../../ai/styles';
import { textChooser, type UiLanguage } from '../../../../shell/translations';
import { badgeClass, buttonClass, Hint, inputClass, quietButtonClass, selectClass } from '../ui';
import { filterLabels, languageLabels, styleTrialSamples } from './texts';
import { runStyleTrial, trialErrorText, type StyleTrialPorts, type StyleTrialState } from './trial';

export interface StyleEditorProps {
  language: UiLanguage;
  styles: StyleSettings;
  usage: Readonly<Record<string, number>>;
  onChange: (styles: StyleSettings) => void;
  /** Deletes a custom style (after the user confirmed). */
  onDelete: (id: string) => void | Promise<void>;
  trialPorts?: StyleTrialPorts;
}

const idle: StyleTrialState = { state: 'idle', text: '' };

function StyleOptionsEditor({ language, id, name, styles, onChange }: { language: UiLanguage; id: string; name: string; styles: StyleSettings; onChange: (styles: StyleSettings) => void }) {
  const label = textChooser(language);
  const options = styleOptionsFor(id, styles);
  const asSet = label('as set', 'wie eingestellt');
  const languageTitle = label('Output language', 'Ausgabesprache');
  return (
    <div className="flex flex-col gap-2" data-style-options={id}>
      <Hint>{label('Only for apps with this style; “as set” follows your global settings.', 'Nur für Programme mit diesem Stil; „wie eingestellt“ folgt deinen globalen Einstellungen.')}</Hint>
      <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
        <label className="flex flex-col gap-1 text-xs text-slate-400">
          {languageTitle}
          <select
            className={selectClass}
            aria-label={label(`Output language for ${name}`, `Ausgabesprache für ${name}`)}
            value={options.language ?? ''}
            onChange={(event) => onChange(setStyleOption(styles, id, { language: event.target.value }))}
          >
            <option value="">{asSet}</option>
            {outputLanguages.map((value) => (
              <option key={value} value={value}>
                {label(languageLabels[value].en, languageLabels[value].de)}
              </option>
            ))}
          </select>
        </label>
        {styleFilterKeys.map((key) => {
          const text = label(filterLabels[key].en, filterLabels[key].de);
          const value = options.filters?.[key];
          return (
            <label key={key} className="flex flex-col gap-1 text-xs text-slate-400">
              {text}
              <select
                className={selectClass}
                aria-label={label(`${text} for ${name}`, `${text} für ${name}`)}
                value={value === undefined ? '' : value ? 'on' : 'off'}
                onChange={(event) => {
                  const chosen = event.target.value;
                  onChange(setStyleOption(styles, id, { filter: key, value: chosen === '' ? undefined : chosen === 'on' }));
                }}
              >
                <option value="">{asSet}</option>
                <option value="on">{label('on', 'an')}</option>
                <option value="off">{label('off', 'aus')}</option>
              </select>
            </label>
          );
        })}
      </div>
    </div>
  );
}

export function StyleEditor({ language, styles, usage, onChange, onDelete, trialPorts }: StyleEditorProps) {
  const label = textChooser(language);
  const rows = listStyles(styles, language).filter((row) => row.id !== 'other');
  const [openId, setOpenId] = useState<string | null>(null);
  const [nameField, setNameField] = useState('');
  const [guidanceField, setGuidanceField] = useState('');
  const [sample, setSample] = useState(() => label(styleTrialSamples.en, styleTrialSamples.de));
  const [trial, setTrial] = useState<StyleTrialState>(idle);
  // A trial's answer belongs to the row it was started in; a row opened since then ignores it.
  const trialRun = useRef(0);

  const open = (row: Pick<StyleListRow, 'id' | 'name' | 'guidance'>) => {
    trialRun.current++;
    setOpenId(row.id);
    setNameField(row.name);
    setGuidanceField(row.guidance);
    setTrial(idle);
  };
  const close = () => {
    trialRun.current++;
    setOpenId(null);
  };

  const createStyle = () => {
    const style = { id: newStyleId(styles), name: label('New style', 'Neuer Stil'), guidance: '' };
    onChange({ ...styles, added: [...styles.added, style] });
    open(style);
  };

  const save = (row: StyleListRow) => {
    if (isBuiltInStyle(row.id)) {
      onChange(editStyleGuidance(styles, row.id, guidanceField));
    } else {
      const name = nameField.trim().slice(0, styleNameMax) || row.name;
      const guidance = guidanceField.trim().slice(0, styleGuidanceMax);
      onChange({ ...styles, added: styles.added.map((style) => (style.id === row.id ? { ...style, name, guidance } : style)) });
    }
    close();
  };

  const resetToDefault = (row: StyleListRow) => {
    if (!isBuiltInStyle(row.id)) return;
    onChange(editStyleGuidance(styles, row.id, ''));
    setGuidanceField(label(defaultStyleGuidance[row.id], germanStyleGuidance[row.id]));
  };

  const remove = async (row: StyleListRow) => {
    const n = usage[row.id] ?? 0;
    const question =
      n > 0
        ? label(`Delete “${row.name}”? ${n} assignment(s) using it switch to Neutral.`, `„${row.name}“ löschen? ${n} Zuordnung(en) damit werden Neutral.`)
        : label(`Delete “${row.name}”?`, `„${row.name}“ löschen?`);
    if (!window.confirm(question)) return;
    await onDelete(row.id);
    close();
  };

  const tryStyle = async (row: StyleListRow) => {
    const run = ++trialRun.current;
    setTrial({ state: 'busy', text: '' });
    try {
      const text = await runStyleTrial(guidanceField.trim(), sample.trim(), styleOptionsFor(row.id, styles), trialPorts);
      if (run === trialRun.current) setTrial({ state: 'done', text });
    } catch (error) {
      if (run === trialRun.current) setTrial({ state: 'error', text: trialErrorText(error, label) });
    }
  };

  return (
    <div className="flex flex-col gap-3" data-block="style-editor">
      <div className="flex items-center justify-between">
        <h4 className="font-medium text-slate-100">{label('Styles', 'Stile')}</h4>
        <button type="button" className={quietButtonClass} onClick={createStyle}>
          {label('+ New style', '+ Neuer Stil')}
        </button>
      </div>
      <Hint>
        {label(
          'Each style is an instruction the AI gets in addition to your filters. Neutral adds nothing.',
          'Jeder Stil ist eine Anweisung, die die KI zusätzlich zu deinen Filtern bekommt. Neutral fügt nichts hinzu.',
        )}
      </Hint>
      <ul className="flex flex-col gap-2">
        {rows.map((row) => {
          const isOpen = row.id === openId;
          return (
            <li key={row.id} data-style={row.id} className={`rounded-lg border ${isOpen ? 'border-cyan-700/70 bg-slate-900' : 'border-slate-800 bg-slate-900/60'}`}>
              <button
                type="button"
                aria-expanded={isOpen}
                className="flex w-full items-start gap-3 px-3 py-2 text-left"
                onClick={() => (isOpen ? close() : open(row))}
              >
                <span className="flex min-w-0 flex-1 flex-col gap-0.5">
                  <span className="flex items-center gap-2">
                    <span className="text-sm font-medium text-slate-100" data-style-name="">
                      {row.name}
                    </span>
                    {row.edited && <span className={badgeClass}>{label('changed', 'geändert')}</span>}
                    {!row.builtin && <span className={badgeClass}>{label('yours', 'eigene')}</span>}
                  </span>
                  <span className="truncate text-xs text-slate-400">{row.guidance || label('(no instruction yet)', '(noch keine Anweisung)')}</span>
                </span>
                <span aria-hidden="true" className="text-xs text-slate-500">
                  {isOpen ? '▲' : '▼'}
                </span>
              </button>
              {isOpen && (
                <div className="flex flex-col gap-3 border-t border-slate-800 px-3 py-3">
                  {!row.builtin && (
                    <input
                      type="text"
                      className={inputClass}
                      maxLength={styleNameMax}
                      aria-label={label('Style name', 'Name des Stils')}
                      value={nameField}
                      onChange={(event) => setNameField(event.target.value)}
                    />
                  )}
                  <textarea
                    rows={3}
                    className={inputClass}
                    maxLength={styleGuidanceMax}
                    aria-label={label(`Instruction for ${row.name}`, `Anweisung für ${row.name}`)}
                    placeholder={label(
                      'e.g. Friendly support reply: formal address, solution first, short.',
                      'z. B. Freundliche Support-Antwort: siezen, Lösung zuerst, kurz.',
                    )}
                    value={guidanceField}
                    onChange={(event) => setGuidanceField(event.target.value)}
                  />
                  <div className="flex flex-wrap items-center gap-2">
                    <button type="button" className={buttonClass} onClick={() => save(row)}>
                      {label('Save', 'Speichern')}
                    </button>
                    {row.builtin && row.edited && (
                      <button type="button" className={quietButtonClass} onClick={() => resetToDefault(row)}>
                        {label('Reset to default', 'Auf Standard zurücksetzen')}
                      </button>
                    )}
                    {!row.builtin && (
                      <button type="button" className={`${quietButtonClass} hover:border-red-500/60 hover:text-red-300`} onClick={() => void remove(row)}>
                        {label('Delete', 'Löschen')}
                      </button>
                    )}
                    <span className="ml-auto text-xs text-slate-500" data-counter="">
                      {guidanceField.length}/{styleGuidanceMax}
                    </span>
                  </div>
                  <StyleOptionsEditor language={language} id={row.id} name={row.name} styles={styles} onChange={onChange} />
                  <div className="flex flex-col gap-2 rounded-md bg-slate-950/70 p-3" data-trial="">
                    <Hint>
                      {label(
                        'Try it: this sentence goes through the AI with this style and your filters.',
                        'Ausprobieren: Dieser Satz geht mit diesem Stil und deinen Filtern durch die KI.',
                      )}
                    </Hint>
                    <div className="flex gap-2">
                      <input
                        type="text"
                        className={inputClass}
                        aria-label={label('Sample sentence', 'Beispielsatz')}
                        value={sample}
                        onChange={(event) => setSample(event.target.value)}
                      />
                      <button
                        type="button"
                        className={buttonClass}
                        disabled={trial.state === 'busy' || sample.trim() === ''}
                        onClick={() => void tryStyle(row)}
                      >
                        {trial.state === 'busy' ? label('Running…', 'Läuft…') : label('Try', 'Ausprobieren')}
                      </button>
                    </div>
                    {(trial.state === 'done' || trial.state === 'error') && (
                      <p
                        data-trial-result={trial.state}
                        className={`whitespace-pre-wrap text-sm ${trial.state === 'error' ? 'text-amber-300' : 'text-slate-100'}`}
                      >
                        {trial.text}
                      </p>
                    )}
                  </div>
                </div>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

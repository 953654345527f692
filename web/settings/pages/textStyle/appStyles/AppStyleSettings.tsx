// "Adapt to the app": the switch for app-specific styles, the style editor, the user's app
// assignments with the app picker, and the built-in assignments. Reads its keys each time the page
// is shown and writes every change at once.
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { builtInAppFor, builtInApps, mergeAppAssignments, type AppAssignment } from '../../../../ai/apps';
import { deleteStyle, emptyStyles, listStyles, normalizeStyles, styleName, type StyleSettings } from '../../../../ai/styles';
import { HelpHint } from '../../../../help/HelpHint';
import { invokeCommand } from '../../../../shell/bridge';
import { readSetting, settingsStore, writeSetting } from '../../../../shell/store';
import { textChooser, type ChooseText, type UiLanguage } from '../../../../shell/translations';
import { badgeClass, Hint, inputClass, quietButtonClass, Switch } from '../ui';
import {
  addFromForm,
  appKeyDescription,
  assignmentsWithoutStyle,
  changeAssignment,
  currentStyle,
  pickerEntries,
  pickExecutable,
  removeAssignment,
  styleUsage,
  type AppPickerEntry,
} from './assignments';
import { StyleEditor } from './StyleEditor';
import { StyleSelect } from './StyleSelect';
import type { StyleTrialPorts } from './trial';


interface RowProps {
  language: UiLanguage;
  label: ChooseText;
  row: AppAssignment;
  /** Whether the row is the user's (else a built-in row). */
  own: boolean;
  styles: StyleSettings;
  onStyle: (row: AppAssignment, category: string) => void;
  onRemove: (key: string) => void;
}

function AssignmentRow({ language, label, row, own, styles, onStyle, onRemove }: RowProps) {
  // A built-in app under its Linux name (thunderbird) counts as the built-in row it stands for.
  const builtInKey = builtInAppFor(row.key) !== undefined;
  return (
    <li data-assignment={row.key} className="flex items-center gap-3 rounded-md border border-slate-800 bg-slate-900/60 px-3 py-2 text-sm">
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="flex items-center gap-2">
          <span className="font-medium text-slate-100">{row.name}</span>
          {own && <span className={badgeClass}>{builtInKey ? label('changed', 'geändert') : label('yours', 'eigene')}</span>}
        </span>
        <span className="truncate text-xs text-slate-500">{appKeyDescription(language, row.key)}</span>
      </span>
      <StyleSelect
        language={language}
        rows={listStyles(styles, language)}
        value={row.category}
        label={label(`Style for ${row.name}`, `Stil für ${row.name}`)}
        onChange={(category) => onStyle(row, category)}
      />
      {own && (
        <button type="button" className={quietButtonClass} onClick={() => onRemove(row.key)}>
          {builtInKey ? label('Reset', 'Zurücksetzen') : label('Remove', 'Entfernen')}
        </button>
      )}
    </li>
  );
}

export function AppStyleSettings({ language, trialPorts }: { language: UiLanguage; trialPorts?: StyleTrialPorts }) {
  const label = textChooser(language);
  const [autoStyle, setAutoStyle] = useState(true);
  const [userRows, setUserRows] = useState<AppAssignment[]>([]);
  const [styles, setStyles] = useState<StyleSettings>(emptyStyles);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [entries, setEntries] = useState<AppPickerEntry[] | null>(null);
  const [formText, setFormText] = useState('');
  const [builtInOpen, setBuiltInOpen] = useState(false);
  const [search, setSearch] = useState('');

  useEffect(() => {
    let current = true;
    void Promise.all([
      readSetting(settingsStore, 'auto-style'),
      readSetting(settingsStore, 'app-styles'),
      readSetting(settingsStore, 'styles'),
    ]).then(([storedAuto, storedRows, storedStyles]) => {
      if (!current) return;
      setAutoStyle(storedAuto !== false);
      setUserRows(Array.isArray(storedRows) ? (storedRows as AppAssignment[]) : []);
      setStyles(normalizeStyles(storedStyles));
    }, (error) => console.error('App styles could not be read:', error));
    return () => {
      current = false;
    };
  }, []);

  const saveStyles = async (next: StyleSettings) => {
    setStyles(next);
    await writeSetting(settingsStore, 'styles', next);
  };
  const saveRows = async (next: AppAssignment[]) => {
    setUserRows(next);
    await writeSetting(settingsStore, 'app-styles', next);
  };

  const flipAutoStyle = () => {
    const next = !autoStyle;
    setAutoStyle(next);
    void writeSetting(settingsStore, 'auto-style', next);
  };

  const deleteCustomStyle = async (id: string) => {
    await saveStyles(deleteStyle(styles, id));
    await saveRows(assignmentsWithoutStyle(userRows, id));
  };

  const togglePicker = () => {
    if (pickerOpen) {
      setPickerOpen(false);
      return;
    }
    setPickerOpen(true);
    setEntries(null);
    void Promise.all([
      invokeCommand('open_apps').catch(() => []),
      readSetting(settingsStore, 'recent-apps').catch(() => []),
    ]).then(([windows, recent]) => setEntries(pickerEntries(windows, recent)));
  };

  const pick = (entry: AppPickerEntry) => {
    const next = pickExecutable(userRows, entry.exe, entry.name);
    setPickerOpen(false);
    if (next.length !== userRows.length) void saveRows(next);
  };

  const submitForm = (event: FormEvent) => {
    event.preventDefault();
    const next = addFromForm(userRows, formText);
    if (next === undefined) return;
    setFormText('');
    setPickerOpen(false);
    if (next.length !== userRows.length) void saveRows(next);
  };

  const merged = useMemo(() => mergeAppAssignments(userRows), [userRows]);
  const ownKeys = new Set(userRows.map((row) => row.key));
  const needle = search.trim().toLowerCase();
  const builtInRows = builtInApps
    .map((row) => merged.find((m) => m.key === row.key) ?? row)
    .filter(
      (row) =>
        needle === '' ||
        row.name.toLowerCase().includes(needle) ||
        row.key.includes(needle) ||
        styleName(row.category, styles, language).toLowerCase().includes(needle),
    );
  const rowProps = {
    language,
    label,
    styles,
    onStyle: (row: AppAssignment, category: string) => void saveRows(changeAssignment(userRows, row.key, row.name, category)),
    onRemove: (key: string) => void saveRows(removeAssignment(userRows, key)),
  };
  const styleOf = (exe: string) => styleName(currentStyle(userRows, `exe:${exe}`), styles, language);

  return (
    <div translate="no" className="flex flex-col gap-4" data-block="app-styles">
      <div className="flex items-start gap-4 rounded-lg border border-slate-800 bg-slate-900/60 p-4">
        <div className="flex flex-1 flex-col gap-1">
          <h3 className="flex items-center gap-2 font-medium text-slate-100">
            {label('Adapt to the app', 'An das Programm anpassen')}
            <HelpHint topic="auto-style" />
          </h3>
          <Hint>
            {label(
              'Sottovox sees which app you dictate into and recognises emails and lists from what you say. Give any app its own style here.',
              'Sottovox erkennt, in welches Programm du diktierst, und erkennt E-Mails und Aufzählungen am Inhalt. Hier kannst du jedem Programm einen eigenen Stil geben.',
            )}
          </Hint>
        </div>
        <Switch on={autoStyle} label={label('Adapt to the app', 'An das Programm anpassen')} onClick={flipAutoStyle} />
      </div>

      {autoStyle && (
        <>
          <StyleEditor language={language} styles={styles} usage={styleUsage(userRows)} onChange={(next) => void saveStyles(next)} onDelete={deleteCustomStyle} trialPorts={trialPorts} />

          <div className="flex flex-col gap-2" data-block="assignments">
            <div className="flex items-center justify-between">
              <h4 className="font-medium text-slate-100">{label('Your assignments', 'Deine Zuordnungen')}</h4>
              <button type="button" className={quietButtonClass} onClick={togglePicker}>
                {pickerOpen ? label('Close', 'Schließen') : label('+ Add app', '+ Programm zuordnen')}
              </button>
            </div>
            {pickerOpen && (
              <div className="flex flex-col gap-3 rounded-lg border border-cyan-900/60 bg-slate-900 p-3" data-block="app-picker">
                <Hint>{label('Open apps and apps you recently dictated into:', 'Offene Programme und solche, in die du zuletzt diktiert hast:')}</Hint>
                {entries !== null && entries.length === 0 && (
                  <p className="text-sm text-slate-400">{label('None found. Enter a name below.', 'Keine gefunden. Gib unten einen Namen ein.')}</p>
                )}
                {entries !== null && entries.length > 0 && (
                  <div className="flex flex-wrap gap-2">
                    {entries.map((entry) => (
                      <button
                        key={entry.exe}
                        type="button"
                        title={entry.exe}
                        data-picker-entry={entry.exe}
                        className="flex items-center gap-1.5 rounded-full border border-slate-700 px-3 py-1 text-xs text-slate-200 hover:border-cyan-600 hover:text-cyan-100"
                        onClick={() => pick(entry)}
                      >
                        <span>
                          {entry.name} · {styleOf(entry.exe)}
                        </span>
                        {entry.open && <span role="img" aria-label={label('open', 'offen')} className="h-1.5 w-1.5 rounded-full bg-emerald-400" />}
                      </button>
                    ))}
                  </div>
                )}
                <form className="flex gap-2" onSubmit={submitForm}>
                  <input
                    type="text"
                    className={inputClass}
                    placeholder={label('excel.exe, or a word in a browser tab like “jira”', 'excel.exe, oder ein Wort im Browser-Tab wie „jira“')}
                    value={formText}
                    onChange={(event) => setFormText(event.target.value)}
                  />
                  <button type="submit" className={quietButtonClass}>
                    {label('Add', 'Hinzufügen')}
                  </button>
                </form>
              </div>
            )}
            {userRows.length === 0 ? (
              <p className="text-sm text-slate-500">{label('None yet. The built-in assignments below apply.', 'Noch keine. Es gelten die eingebauten Zuordnungen unten.')}</p>
            ) : (
              <ul className="flex flex-col gap-1.5">
                {userRows.map((row) => (
                  <AssignmentRow key={row.key} row={row} own {...rowProps} />
                ))}
              </ul>
            )}
          </div>

          <div className="flex flex-col gap-2" data-block="built-in">
            <button type="button" aria-expanded={builtInOpen} className="self-start text-sm text-slate-300 hover:text-slate-100" onClick={() => setBuiltInOpen((o) => !o)}>
              {label(`Built-in assignments (${builtInApps.length})`, `Eingebaute Zuordnungen (${builtInApps.length})`)} {builtInOpen ? '▲' : '▼'}
            </button>
            {builtInOpen && (
              <>
                <input
                  type="search"
                  className={inputClass}
                  placeholder={label('Search app or style…', 'Programm oder Stil suchen…')}
                  value={search}
                  onChange={(event) => setSearch(event.target.value)}
                />
                <ul className="flex max-h-96 flex-col gap-1.5 overflow-y-auto">
                  {builtInRows.map((row) => (
                    <AssignmentRow key={row.key} row={row} own={ownKeys.has(row.key)} {...rowProps} />
                  ))}
                </ul>
              </>
            )}
          </div>
        </>
      )}
    </div>
  );
}

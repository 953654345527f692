// A choice of writing style: the built-in categories, "Neutral", then the user's own styles.
import { isBuiltInStyle, type StyleListRow } from '../../../../ai/styles';
import { chooseText, type UiLanguage } from '../../../../shell/translations';
import { selectClass } from '../ui';
import { styleHints } from './texts';

export interface StyleSelectProps {
  language: UiLanguage;
  rows: readonly StyleListRow[];
  value: string;
  label: string;
  onChange: (id: string) => void;
}

export function styleOptionText(language: UiLanguage, row: StyleListRow): string {
  if (!row.builtin || row.edited || !isBuiltInStyle(row.id)) return row.name;
  const hint = styleHints[row.id];
  return `${row.name} – ${chooseText(language, hint.en, hint.de)}`;
}

export function StyleSelect({ language, rows, value, label, onChange }: StyleSelectProps) {
  const shown = rows.some((row) => row.id === value) ? value : 'other';
  return (
    <select translate="no" aria-label={label} className={selectClass} value={shown} onChange={(event) => onChange(event.target.value)}>
      {rows.map((row) => (
        <option key={row.id} value={row.id}>
          {styleOptionText(language, row)}
        </option>
      ))}
    </select>
  );
}

// The user's app assignments over the built-in table: the style a key gets now, changing and
// removing rows, the app picker's entries and what picking one adds. Every function answers a new
// list and leaves the one it is given untouched.
import {
  appDisplayName,
  builtInAppFor,
  classifyApp,
  mergeAppAssignments,
  type AppAssignment,
  type RecentApp,
} from '../../../../ai/apps';
import { chooseText } from '../../../../shell/translations';
import type { UiLanguage } from '../../../../shell/translations';

export interface AppPickerEntry {
  exe: string;
  name: string;
  open: boolean;
}

/**
 * The style a key gets now. An executable goes through the same rule as the classification of the
 * window in front, so a built-in application reported under its Linux name (thunderbird) has the
 * style of its built-in row (thunderbird.exe).
 */
export function currentStyle(userRows: readonly AppAssignment[], key: string): string {
  if (key.startsWith('exe:')) return classifyApp({ exe: key.slice('exe:'.length), title: '' }, userRows).category;
  return mergeAppAssignments(userRows).find((row) => row.key === key)?.category ?? 'other';
}

/**
 * A row's style changed: a built-in app (also under its Linux name) set back to its own style needs
 * no row of the user's.
 */
export function changeAssignment(userRows: readonly AppAssignment[], key: string, name: string, category: string): AppAssignment[] {
  const rest = userRows.filter((row) => row.key !== key);
  const builtIn = builtInAppFor(key);
  if (builtIn && builtIn.category === category) return rest;
  return [{ key, name, category }, ...rest];
}

export function removeAssignment(userRows: readonly AppAssignment[], key: string): AppAssignment[] {
  return userRows.filter((row) => row.key !== key);
}

/** Adds a row for the key, with the style it gets now ("document" instead of "other"), unless the user has one. */
export function addAssignment(userRows: readonly AppAssignment[], key: string, name: string): AppAssignment[] {
  if (userRows.some((row) => row.key === key)) return userRows.slice();
  const style = currentStyle(userRows, key);
  return [{ key, name, category: style === 'other' ? 'document' : style }, ...userRows];
}

export function pickExecutable(userRows: readonly AppAssignment[], exe: string, name: string): AppAssignment[] {
  return addAssignment(userRows, `exe:${exe.toLowerCase()}`, name);
}

/**
 * The picker's form: an executable name (".exe" or ".bin") or a word of a browser tab's title.
 * Answers undefined when the field is blank.
 */
export function addFromForm(userRows: readonly AppAssignment[], text: string): AppAssignment[] | undefined {
  const trimmed = text.trim();
  const word = trimmed.toLowerCase();
  if (word === '') return undefined;
  if (word.endsWith('.exe') || word.endsWith('.bin')) return pickExecutable(userRows, word, appDisplayName(word));
  return addAssignment(userRows, `site:${word}`, trimmed);
}

function isWindowList(value: unknown): value is Array<{ exe?: unknown }> {
  return Array.isArray(value);
}

/** Open windows first (one entry per executable), then recent apps that are not open. */
export function pickerEntries(windows: unknown, recent: unknown): AppPickerEntry[] {
  const entries: AppPickerEntry[] = [];
  const seen = new Set<string>();
  const add = (exe: unknown, name: (exe: string) => string, open: boolean) => {
    if (typeof exe !== 'string' || exe === '') return;
    const lower = exe.toLowerCase();
    if (seen.has(lower)) return;
    seen.add(lower);
    entries.push({ exe: lower, name: name(lower), open });
  };
  if (isWindowList(windows)) for (const w of windows) add(w?.exe, appDisplayName, true);
  if (Array.isArray(recent)) {
    for (const r of recent as RecentApp[]) add(r?.exe, (exe) => (typeof r.name === 'string' && r.name !== '' ? r.name : appDisplayName(exe)), false);
  }
  return entries;
}

/**
 * The user's assignments after a custom style is deleted: built-in apps (also under their Linux
 * names) fall back to their row, others become neutral.
 */
export function assignmentsWithoutStyle(userRows: readonly AppAssignment[], styleId: string): AppAssignment[] {
  return userRows
    .filter((row) => !(row.category === styleId && builtInAppFor(row.key) !== undefined))
    .map((row) => (row.category === styleId ? { ...row, category: 'other' } : row));
}

/** The user's assignments per style id. */
export function styleUsage(userRows: readonly AppAssignment[]): Record<string, number> {
  const usage: Record<string, number> = Object.create(null);
  for (const row of userRows) usage[row.category] = (usage[row.category] ?? 0) + 1;
  return usage;
}

export function appKeyDescription(language: UiLanguage, key: string): string {
  if (key.startsWith('site:')) {
    const word = key.slice('site:'.length);
    return chooseText(language, `browser tab with “${word}”`, `Browser-Tab mit „${word}“`);
  }
  return key.slice(4);
}

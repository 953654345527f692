// Writing styles: the built-in categories with their guidance texts, the
// user's edits and custom styles, and per-style options. Every function
// answers new records and leaves the settings it is given untouched.
import { chooseText, type TextPair, type UiLanguage } from '../shell/translations';
import type { FilterKey, FilterSet } from './cleanupPrompt';

export type StyleCategory = 'email' | 'chat' | 'code' | 'ai' | 'document' | 'other';
export const styleCategories: readonly StyleCategory[] = Object.freeze([
  'email',
  'chat',
  'code',
  'ai',
  'document',
  'other',
] as StyleCategory[]);

export const styleNames: Readonly<Record<StyleCategory, TextPair>> = Object.freeze({
  email: { en: 'Email', de: 'E-Mail' },
  chat: { en: 'Chat', de: 'Chat' },
  code: { en: 'Code', de: 'Code' },
  ai: { en: 'AI prompt', de: 'KI-Prompt' },
  document: { en: 'Document', de: 'Dokument' },
  other: { en: 'Neutral', de: 'Neutral' },
});

export const defaultStyleGuidance: Readonly<Record<StyleCategory, string>> = Object.freeze({
  email:
    'The text goes into an email. Lay it out as an email with short paragraphs and a professional, friendly tone, unless the speaker is clearly casual. Add a greeting or sign-off only if it was spoken.',
  chat: 'The text goes into a chat message. Keep it short and conversational. No greeting, sign-off or headings unless spoken.',
  code: 'The text goes into a code editor or terminal (code comment, commit message, issue or prompt). Keep technical terms, identifiers and their casing exact, and be concise.',
  ai: 'The text is a prompt for an AI assistant. Keep it clear and explicit. It is still dictation: write it down, never answer it.',
  document: 'The text goes into a document. Use complete sentences and well-structured paragraphs.',
  other: '',
});

export const germanStyleGuidance: Readonly<Record<StyleCategory, string>> = Object.freeze({
  email:
    'Der Text kommt in eine E-Mail. Als E-Mail mit kurzen Absätzen und professionell-freundlichem Ton gestalten, außer der Sprecher ist klar locker. Anrede oder Gruß nur, wenn sie gesprochen wurden.',
  chat: 'Der Text ist eine Chatnachricht. Kurz und locker halten. Keine Anrede, kein Gruß und keine Überschriften, außer sie wurden gesprochen.',
  code: 'Der Text kommt in einen Code-Editor oder ein Terminal (Kommentar, Commit-Nachricht, Issue oder Prompt). Fachbegriffe, Bezeichner und deren Schreibweise exakt übernehmen, knapp bleiben.',
  ai: 'Der Text ist ein Prompt für einen KI-Assistenten. Klar und eindeutig formulieren. Es bleibt ein Diktat: aufschreiben, niemals beantworten.',
  document: 'Der Text kommt in ein Dokument. Ganze Sätze und gut gegliederte Absätze verwenden.',
  other: '',
});

export type OutputLanguage =
  | 'off'
  | 'English'
  | 'German'
  | 'Spanish'
  | 'French'
  | 'Italian'
  | 'Russian'
  | 'Japanese'
  | 'Mandarin';
export const outputLanguages: readonly OutputLanguage[] = Object.freeze([
  'off',
  'English',
  'German',
  'Spanish',
  'French',
  'Italian',
  'Russian',
  'Japanese',
  'Mandarin',
] as OutputLanguage[]);

export type StyleFilterKey = Exclude<FilterKey, 'use_clipboard'>;
export const styleFilterKeys: readonly StyleFilterKey[] = Object.freeze([
  'remove_fillers',
  'fix_grammar',
  'preserve_code',
  'add_emojis',
  'bullet_points',
  'auto_enter',
] as StyleFilterKey[]);

export interface StyleOptions {
  language?: OutputLanguage;
  filters?: Partial<Record<StyleFilterKey, boolean>>;
}

export interface CustomStyle {
  id: string;
  name: string;
  guidance: string;
}

export interface StyleSettings {
  edits: Partial<Record<StyleCategory, string>>;
  added: CustomStyle[];
  options: Record<string, StyleOptions>;
}

export interface EffectiveStyle {
  filters: FilterSet;
  targetLanguage: string;
}

export interface StyleListRow {
  id: string;
  name: string;
  builtin: boolean;
  edited: boolean;
  guidance: string;
}

export type StyleOptionChange = { language: string } | { filter: StyleFilterKey; value: unknown };

export const styleNameMax = 40;
export const styleGuidanceMax = 800;

export const emptyStyles: Readonly<StyleSettings> = Object.freeze({
  edits: Object.freeze({}),
  added: Object.freeze([]) as unknown as CustomStyle[],
  options: Object.freeze({}),
});

// Stored settings come from a file: keys such as "__proto__" must be plain
// data, never reach the prototype, and never be read from it.
function own<T>(record: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.prototype.hasOwnProperty.call(record, key) ? record[key] : undefined;
}

function setOwn<T>(record: Record<string, T>, key: string, value: T): void {
  Object.defineProperty(record, key, { value, enumerable: true, writable: true, configurable: true });
}

function asRecord(value: unknown): Record<string, unknown> | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : undefined;
}

export function isBuiltInStyle(id: string): id is StyleCategory {
  return (styleCategories as readonly string[]).includes(id);
}

const isNonBlankText = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

export function normalizeStyleOptions(value: unknown): StyleOptions | undefined {
  const record = asRecord(value);
  if (!record) return undefined;
  const result: StyleOptions = {};
  const language = own(record, 'language');
  if ((outputLanguages as readonly unknown[]).includes(language)) result.language = language as OutputLanguage;
  const storedFilters = asRecord(own(record, 'filters'));
  if (storedFilters) {
    const filters: Partial<Record<StyleFilterKey, boolean>> = {};
    for (const key of styleFilterKeys) {
      const flag = own(storedFilters, key);
      if (typeof flag === 'boolean') filters[key] = flag;
    }
    if (Object.keys(filters).length > 0) result.filters = filters;
  }
  return result.language === undefined && result.filters === undefined ? undefined : result;
}

export function normalizeStyles(value: unknown): StyleSettings {
  const record = asRecord(value) ?? {};
  const edits: Partial<Record<StyleCategory, string>> = {};
  const storedEdits = asRecord(own(record, 'edits'));
  if (storedEdits) {
    for (const category of styleCategories) {
      const text = own(storedEdits, category);
      if (category !== 'other' && isNonBlankText(text)) edits[category] = text.trim().slice(0, styleGuidanceMax);
    }
  }

  const added: CustomStyle[] = [];
  const storedAdded = own(record, 'added');
  if (Array.isArray(storedAdded)) {
    for (const entry of storedAdded) {
      const style = asRecord(entry);
      if (!style) continue;
      const id = own(style, 'id');
      const name = own(style, 'name');
      if (typeof id !== 'string' || isBuiltInStyle(id) || !isNonBlankText(name)) continue;
      const guidance = own(style, 'guidance');
      added.push({
        id,
        name: name.trim().slice(0, styleNameMax),
        guidance: String(guidance ?? '').trim().slice(0, styleGuidanceMax),
      });
    }
  }

  const options: Record<string, StyleOptions> = {};
  const storedOptions = asRecord(own(record, 'options'));
  if (storedOptions) {
    for (const id of Object.keys(storedOptions)) {
      if (id === 'other' || !(isBuiltInStyle(id) || added.some((style) => style.id === id))) continue;
      const normalized = normalizeStyleOptions(storedOptions[id]);
      if (normalized) setOwn(options, id, normalized);
    }
  }
  return { edits, added, options };
}

function customStyle(id: string, settings: StyleSettings): CustomStyle | undefined {
  return settings.added.find((style) => style.id === id);
}

export function styleExists(id: string, settings: StyleSettings): boolean {
  return isBuiltInStyle(id) || customStyle(id, settings) !== undefined;
}

export function styleName(id: string, settings: StyleSettings, language: UiLanguage): string {
  if (isBuiltInStyle(id)) return chooseText(language, styleNames[id].en, styleNames[id].de);
  return customStyle(id, settings)?.name ?? styleNames.other.en;
}

export function styleGuidance(id: string, settings: StyleSettings): string {
  if (id === 'other') return '';
  if (isBuiltInStyle(id)) return own(settings.edits, id) ?? defaultStyleGuidance[id];
  return customStyle(id, settings)?.guidance ?? '';
}

function copyOptions(options: StyleOptions | undefined): StyleOptions {
  const copy: StyleOptions = {};
  if (options?.language !== undefined) copy.language = options.language;
  if (options?.filters !== undefined) copy.filters = { ...options.filters };
  return copy;
}

export function styleOptionsFor(id: string, settings: StyleSettings): StyleOptions {
  return copyOptions(own(settings.options, id));
}

export function applyStyleOptions(filters: FilterSet, targetLanguage: string, options: StyleOptions): EffectiveStyle {
  return {
    filters: { ...filters, ...(options.filters ?? {}) },
    targetLanguage: options.language ?? targetLanguage,
  };
}

function copySettings(settings: StyleSettings): StyleSettings {
  const options: Record<string, StyleOptions> = {};
  for (const id of Object.keys(settings.options)) setOwn(options, id, copyOptions(settings.options[id]));
  return {
    edits: { ...settings.edits },
    added: settings.added.map((style) => ({ ...style })),
    options,
  };
}

export function setStyleOption(settings: StyleSettings, id: string, change: StyleOptionChange): StyleSettings {
  const next = copySettings(settings);
  const options = copyOptions(own(settings.options, id)) as Record<string, unknown>;
  if ('language' in change) {
    if (change.language !== '') options.language = change.language;
    else delete options.language;
  }
  if ('filter' in change) {
    const filters: Record<string, unknown> = { ...((options.filters as object | undefined) ?? {}) };
    if (typeof change.value === 'boolean') filters[change.filter] = change.value;
    else delete filters[change.filter];
    options.filters = filters;
  }
  const normalized = normalizeStyleOptions(options);
  if (normalized) setOwn(next.options, id, normalized);
  else delete next.options[id];
  return next;
}

export function listStyles(settings: StyleSettings, language: UiLanguage): StyleListRow[] {
  const defaults = language === 'de' ? germanStyleGuidance : defaultStyleGuidance;
  const rows: StyleListRow[] = styleCategories
    .filter((category) => category !== 'other')
    .map((category) => {
      const edit = own(settings.edits, category);
      return {
        id: category,
        name: chooseText(language, styleNames[category].en, styleNames[category].de),
        builtin: true,
        edited: edit !== undefined,
        guidance: edit ?? defaults[category],
      };
    });
  rows.push({ id: 'other', name: chooseText(language, styleNames.other.en, styleNames.other.de), builtin: true, edited: false, guidance: '' });
  for (const style of settings.added) {
    rows.push({ id: style.id, name: style.name, builtin: false, edited: false, guidance: style.guidance });
  }
  return rows;
}

export function editStyleGuidance(settings: StyleSettings, category: StyleCategory, text: string): StyleSettings {
  const next = copySettings(settings);
  // The neutral style never carries guidance.
  if (!isBuiltInStyle(category) || category === 'other') return next;
  const guidance = text.trim().slice(0, styleGuidanceMax);
  if (guidance === '' || guidance === defaultStyleGuidance[category] || guidance === germanStyleGuidance[category]) {
    delete next.edits[category];
  } else {
    next.edits[category] = guidance;
  }
  return next;
}

export function deleteStyle(settings: StyleSettings, id: string): StyleSettings {
  const next = copySettings(settings);
  // Built-in styles cannot be deleted, and their options are not a custom style's.
  if (isBuiltInStyle(id)) return next;
  next.added = next.added.filter((style) => style.id !== id);
  delete next.options[id];
  return next;
}

export function newStyleId(settings: StyleSettings, now: number = Date.now()): string {
  let id = `custom-${now.toString(36)}`;
  while (customStyle(id, settings)) id += 'x';
  return id;
}

// The sections of the settings window, the two navigation groups of its sidebar, and which fold-out
// blocks start open.

export type SectionId =
  | 'recording'
  | 'provider'
  | 'filters'
  | 'dictionary'
  | 'snippets'
  | 'insertion'
  | 'toggles'
  | 'history'
  | 'help'
  | 'support';

export interface SettingsSection {
  id: SectionId;
  /** The row it belongs under; "advanced" marks the Advanced group and names no section. */
  parent: SectionId | 'advanced' | null;
  en: string;
  de: string;
}

export const settingsSections: readonly SettingsSection[] = Object.freeze([
  { id: 'recording', parent: null, en: 'Recording', de: 'Aufnahme' },
  { id: 'provider', parent: null, en: 'AI provider', de: 'KI-Anbieter' },
  { id: 'filters', parent: null, en: 'Text & style', de: 'Text & Stil' },
  { id: 'dictionary', parent: 'filters', en: 'Dictionary', de: 'Wörterbuch' },
  { id: 'snippets', parent: 'filters', en: 'Snippets', de: 'Snippets' },
  { id: 'insertion', parent: 'filters', en: 'Insertion & clipboard', de: 'Einfügen & Zwischenablage' },
  { id: 'toggles', parent: 'advanced', en: 'Keyboard & voice shortcuts', de: 'Tastatur- & Sprach-Schnellschalter' },
  { id: 'history', parent: null, en: 'History & privacy', de: 'Verlauf & Datenschutz' },
  { id: 'help', parent: null, en: 'Help', de: 'Hilfe' },
  { id: 'support', parent: null, en: 'About & feedback', de: 'Über & Feedback' },
] satisfies SettingsSection[]);

export function sectionOf(id: SectionId): SettingsSection {
  return settingsSections.find((s) => s.id === id)!;
}

export interface NavigationGroup {
  en: string;
  de: string;
  items: readonly SectionId[];
}

export const navigationGroups: readonly NavigationGroup[] = Object.freeze([
  { en: 'Settings', de: 'Einstellungen', items: ['recording', 'provider', 'filters', 'history'] },
  { en: 'Advanced', de: 'Erweitert', items: ['toggles'] },
] satisfies NavigationGroup[]);

/** The Text & style sub-navigation: "filters" and the rows under it, in table order. */
export const textStyleSections: readonly SectionId[] = Object.freeze(
  settingsSections.filter((s) => s.id === 'filters' || s.parent === 'filters').map((s) => s.id),
);

export const sectionDefaults = Object.freeze({
  activationAdvanced: { defaultOpen: false },
  processingAdvanced: { defaultOpen: false },
  overlayAdvanced: { defaultOpen: false },
  provider: { defaultOpen: true },
  globalRules: { defaultOpen: true },
} as const);

export type SectionDefaultKey = keyof typeof sectionDefaults;

/** Whether a navigation entry is highlighted: its own section, or the parent of the active one. */
export function isHighlighted(id: SectionId, active: SectionId): boolean {
  return id === active || sectionOf(active).parent === id;
}

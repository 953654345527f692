// The texts of the app-styles block that come in tables: filter labels, language labels, the short
// hint of each built-in style and the trial's sample sentence.
import type { OutputLanguage, StyleCategory, StyleFilterKey } from '../../../../ai/styles';
import type { TextPair } from '../../../../shell/translations';

export const filterLabels: Readonly<Record<StyleFilterKey, TextPair>> = Object.freeze({
  remove_fillers: { en: 'Remove fillers', de: 'Füllwörter entfernen' },
  fix_grammar: { en: 'Fix grammar', de: 'Grammatik korrigieren' },
  preserve_code: { en: 'Code casing', de: 'Code-Schreibweise' },
  add_emojis: { en: 'Emojis', de: 'Emojis' },
  bullet_points: { en: 'Lists', de: 'Listen' },
  auto_enter: { en: 'Send with Enter', de: 'Mit Enter absenden' },
});

export const languageLabels: Readonly<Record<OutputLanguage, TextPair>> = Object.freeze({
  off: { en: 'Spoken language', de: 'Gesprochene Sprache' },
  English: { en: 'English', de: 'Englisch' },
  German: { en: 'German', de: 'Deutsch' },
  Spanish: { en: 'Spanish', de: 'Spanisch' },
  French: { en: 'French', de: 'Französisch' },
  Italian: { en: 'Italian', de: 'Italienisch' },
  Russian: { en: 'Russian', de: 'Russisch' },
  Japanese: { en: 'Japanese', de: 'Japanisch' },
  Mandarin: { en: 'Mandarin (Chinese)', de: 'Mandarin (Chinesisch)' },
});

export const styleHints: Readonly<Record<StyleCategory, TextPair>> = Object.freeze({
  email: { en: 'as an email', de: 'als E-Mail' },
  chat: { en: 'short & casual', de: 'kurz & locker' },
  code: { en: 'exact technical terms', de: 'Fachbegriffe exakt' },
  ai: { en: 'clear prompt', de: 'klarer Prompt' },
  document: { en: 'full paragraphs', de: 'ganze Absätze' },
  other: { en: 'only your filters', de: 'nur deine Filter' },
});

export const styleTrialSamples: TextPair = Object.freeze({
  en: 'uhm hi everyone so quick update the release moves to friday because the tests aren\'t passing yet thanks',
  de: 'ähm hallo zusammen also kurz zum stand das release verschiebt sich auf freitag weil die tests noch nicht durch sind danke euch',
});

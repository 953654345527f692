import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { FilterKey, FilterSet } from '../../../ai/cleanupPrompt';
import { uiTranslations } from '../../../shell/translations';
import { endModuleShell, flush, openSection } from './pageTesting';
import { previewFilters } from './preview';
import { applyPreset } from './presets';

afterEach(() => {
  cleanup();
  endModuleShell();
});

const none: FilterSet = {
  remove_fillers: false,
  fix_grammar: false,
  preserve_code: false,
  add_emojis: false,
  bullet_points: false,
  use_clipboard: false,
  auto_enter: false,
};
const on = (...keys: FilterKey[]): FilterSet => ({ ...none, ...Object.fromEntries(keys.map((k) => [k, true])) });

const rawEn = 'uhm hey also, i need to check if the user id is valid... first ask the database, second return the result.';
const rawDe = 'ähm hey also, ich muss prüfen ob die user id gültig ist... erstens die datenbank fragen, zweitens das ergebnis zurückgeben.';

describe('previewFilters', () => {
  it.each<[string, FilterSet, string, string]>([
    ['every switch off', none, rawEn, rawDe],
    [
      'the defaults (fillers, grammar)',
      on('remove_fillers', 'fix_grammar'),
      'Hey I need to check if the user id is valid... First ask the database, second return the result.',
      'Hey ich muss prüfen, ob die User-ID gültig ist. Erstens die Datenbank fragen, zweitens das Ergebnis zurückgeben.',
    ],
    [
      'fillers, code, lists',
      on('remove_fillers', 'preserve_code', 'bullet_points'),
      'hey i need to check if the userId isValid.\n\n- First ask the database\n- Second return the result.',
      'hey ich muss prüfen ob die userId gültig ist:\n\n- Erstens die datenbank fragen\n- Zweitens das ergebnis zurückgeben.',
    ],
    [
      'grammar with code: the code spelling wins over "User-ID"',
      on('fix_grammar', 'preserve_code'),
      'Uhm hey also, I need to check if the userId isValid... First ask the database, second return the result.',
      'Ähm hey also, ich muss prüfen, ob die userId gültig ist. Erstens die Datenbank fragen, zweitens das Ergebnis zurückgeben.',
    ],
    [
      'grammar and lists',
      on('fix_grammar', 'bullet_points'),
      'Uhm hey also, I need to check if the user id is valid.\n\n- First ask the database\n- Second return the result.',
      'Ähm hey also, ich muss prüfen, ob die User-ID gültig ist:\n\n- Erstens die Datenbank fragen\n- Zweitens das Ergebnis zurückgeben.',
    ],
    ['emojis alone frame the raw text', on('add_emojis'), `👋 ${rawEn} 🔍`, `👋 ${rawDe} 🔍`],
    ['the clipboard and Enter switches change nothing', on('use_clipboard', 'auto_enter'), rawEn, rawDe],
  ])('%s', (_name, filters, en, de) => {
    expect(previewFilters(filters, 'en')).toBe(en);
    expect(previewFilters(filters, 'de')).toBe(de);
  });

  it('takes English for any language but "de"', () => {
    expect(previewFilters(on('remove_fillers'), 'fr')).toBe('hey i need to check if the user id is valid... first ask the database, second return the result.');
  });

  it('removes every filler but replaces the other words only once; "i" only as a word of its own', () => {
    expect(previewFilters(on('remove_fillers', 'fix_grammar'), 'en', 'uhm i think also, uhm also, if i... first first, second second')).toBe(
      'I think if I... First first, second second',
    );
    expect(previewFilters(on('remove_fillers', 'fix_grammar', 'bullet_points'), 'en', 'uhm go... first a, second b... first c, second d')).toBe(
      'Go.\n\n- First a\n- Second b... first c, second d',
    );
    expect(previewFilters(on('preserve_code', 'fix_grammar'), 'de', 'user id ob user id ob datenbank datenbank')).toBe('UserId, ob user id ob Datenbank datenbank');
  });
});

describe('presets', () => {
  const stored = { preset: 'custom', custom: { ...none, fix_grammar: true, auto_enter: true } } as const;
  it.each([
    ['default', { ...none, remove_fillers: true, fix_grammar: true, use_clipboard: true, auto_enter: true }],
    ['casual', { ...none, remove_fillers: true, add_emojis: true, use_clipboard: true, auto_enter: true }],
    ['developer', { ...none, remove_fillers: true, preserve_code: true, use_clipboard: true, auto_enter: true }],
    ['custom', stored.custom],
    ['formal', stored.custom],
  ])('"%s" sets its switches and keeps auto_enter', (preset, custom) => {
    expect(applyPreset(stored, preset)).toEqual({ preset, custom });
  });
});

const presetSelect = () => screen.getByRole('combobox', { name: 'Filter preset' }) as HTMLSelectElement;
const switchBox = (name: string) => document.querySelector(`[data-switch="${name}"] input`) as HTMLInputElement;
const processed = () => document.querySelector('[data-preview="processed"]')!.textContent;

describe('the Text & style page', () => {
  it('with nothing stored shows "Default" with the clipboard assistant off; choosing Default turns it on and keeps auto_enter', async () => {
    const { ports } = await openSection('filters');
    expect(presetSelect().value).toBe('default');
    expect(presetSelect().selectedOptions[0].textContent).toBe('Default (Balanced & Professional)');
    expect(processed()).toBe('Hey I need to check if the user id is valid... First ask the database, second return the result.');
    fireEvent.change(presetSelect(), { target: { value: 'casual' } });
    await flush();
    fireEvent.change(presetSelect(), { target: { value: 'default' } });
    await flush();
    expect(ports.store.data.get('ai-filters')).toEqual({
      preset: 'default',
      custom: { ...none, remove_fillers: true, fix_grammar: true, use_clipboard: true },
    });
    expect(ports.emitted.map((e) => e.name)).toEqual([]);
  });

  it('shows a stored "formal" as Default with its switches as stored; any toggle makes the preset "custom"', async () => {
    const custom = { ...none, bullet_points: true, auto_enter: true };
    const { ports } = await openSection('filters', { 'ai-filters': { preset: 'formal', custom } });
    expect(presetSelect().value).toBe('default');
    expect(switchBox('bullet_points').checked).toBe(true);
    expect(switchBox('remove_fillers').checked).toBe(false);
    fireEvent.click(switchBox('remove_fillers'));
    await flush();
    expect(presetSelect().value).toBe('custom');
    expect(presetSelect().selectedOptions[0].textContent).toBe('Custom');
    expect(ports.store.data.get('ai-filters')).toEqual({ preset: 'custom', custom: { ...custom, remove_fillers: true } });
    expect(processed()).toBe('hey i need to check if the user id is valid.\n\n- First ask the database\n- Second return the result.');
    // Toggling back does not bring the preset back.
    fireEvent.click(switchBox('remove_fillers'));
    await flush();
    expect(ports.store.data.get('ai-filters')).toEqual({ preset: 'custom', custom });
  });

  it('flips a switch that the stored record lacks from its shown default', async () => {
    const { ports } = await openSection('filters', { 'ai-filters': { preset: 'default', custom: { fix_grammar: false } } });
    expect(switchBox('remove_fillers').checked).toBe(true);
    fireEvent.click(switchBox('remove_fillers'));
    await flush();
    expect(switchBox('remove_fillers').checked).toBe(false);
    expect(ports.store.data.get('ai-filters')).toEqual({ preset: 'custom', custom: { fix_grammar: false, remove_fillers: false } });
  });

  it('stores the output language, "off" shown when none is stored', async () => {
    const { ports } = await openSection('filters');
    const select = screen.getByRole('combobox', { name: 'Output Language (Auto-Translate)' }) as HTMLSelectElement;
    expect(select.value).toBe('off');
    expect(Array.from(select.options).map((o) => o.value)).toEqual(['off', 'English', 'German', 'Spanish', 'French', 'Italian', 'Russian', 'Japanese', 'Mandarin']);
    fireEvent.change(select, { target: { value: 'Mandarin' } });
    await flush();
    expect(ports.store.data.get('target-language')).toBe('Mandarin');
    expect(ports.store.saves.at(-1)!['target-language']).toBe('Mandarin');
  });

  it('the advanced link opens the keyboard & voice shortcuts', async () => {
    await openSection('filters');
    fireEvent.click(screen.getByText('Advanced: keyboard & voice shortcuts'));
    expect(document.querySelector('aside button[data-section="toggles"]')!.getAttribute('aria-current')).toBe('page');
  });
});

describe('the question card', () => {
  const card = () => document.querySelector('[data-card="question"]') as HTMLElement;

  it('shows the stored values; the keyword field and the other controls only while enabled, "after closing" only for the window', async () => {
    const stored = { enabled: true, keywords: 'Hey Box, Computer', closeOnClickOutside: false, afterClose: 'keep', autoCopy: true, answerDisplay: 'window', webSearch: false };
    await openSection('filters', { 'question-mode': stored });
    const q = within(card());
    expect((q.getByPlaceholderText('Sottovox') as HTMLInputElement).value).toBe('Hey Box, Computer');
    const selects = q.getAllByRole('combobox') as HTMLSelectElement[];
    expect(selects.map((s) => s.value)).toEqual(['window', 'keep']);
    const boxes = q.getAllByRole('checkbox') as HTMLInputElement[];
    expect(boxes.map((b) => b.checked)).toEqual([true, false, false, true]);
    fireEvent.change(selects[0], { target: { value: 'overlay' } });
    await flush();
    expect(q.getAllByRole('combobox')).toHaveLength(1);
    fireEvent.click(boxes[0]);
    await flush();
    expect(q.queryByPlaceholderText('Sottovox')).toBeNull();
    expect(q.getAllByRole('checkbox')).toHaveLength(1);
  });

  // Each control writes its own field, and only that one, onto the stored record.
  const defaults = { enabled: true, keywords: 'Sottovox', closeOnClickOutside: true, afterClose: 'hide', autoCopy: false, answerDisplay: 'overlay', webSearch: true };
  const checkbox = (name: string) => card().querySelector(`[data-switch="${name}"] input`)!;
  const choose = (label: string, value: string) => fireEvent.change(within(card()).getByLabelText(label), { target: { value } });
  it.each<[string, Record<string, unknown>, () => void, Record<string, unknown>]>([
    ['close on a click outside', {}, () => fireEvent.click(checkbox('question-close-outside')), { closeOnClickOutside: false }],
    ['web search', {}, () => fireEvent.click(checkbox('question-web-search')), { webSearch: false }],
    ['copy the answer', {}, () => fireEvent.click(checkbox('question-auto-copy')), { autoCopy: true }],
    ['show the answer in a window', {}, () => choose('Show the answer', 'window'), { answerDisplay: 'window' }],
    ['show the answer in the overlay', { answerDisplay: 'window' }, () => choose('Show the answer', 'overlay'), { answerDisplay: 'overlay' }],
    ['keep the answer window after closing', { answerDisplay: 'window' }, () => choose('After closing the answer', 'keep'), { answerDisplay: 'window', afterClose: 'keep' }],
    ['hide the answer window after closing', { answerDisplay: 'window', afterClose: 'keep' }, () => choose('After closing the answer', 'hide'), { answerDisplay: 'window', afterClose: 'hide' }],
  ])('%s: stores that field and shows it', async (_name, stored, use, expected) => {
    const { ports } = await openSection('filters', { 'question-mode': { ...defaults, ...stored } });
    use();
    await flush();
    expect(ports.store.data.get('question-mode')).toEqual({ ...defaults, ...expected });
    const boxes = (within(card()).getAllByRole('checkbox') as HTMLInputElement[]).map((b) => b.checked);
    const selects = (within(card()).getAllByRole('combobox') as HTMLSelectElement[]).map((s) => s.value);
    const shown = { ...defaults, ...expected };
    expect(boxes).toEqual([shown.enabled, shown.closeOnClickOutside, shown.webSearch, shown.autoCopy]);
    expect(selects).toEqual(shown.answerDisplay === 'window' ? ['window', shown.afterClose] : ['overlay']);
  });

  it('writes one field at a time onto the record as stored now, every keystroke of the keywords', async () => {
    const { ports } = await openSection('filters', { 'question-mode': { enabled: true, keywords: 'Sottovox' } });
    // Another window changed the record since the page loaded.
    ports.store.data.set('question-mode', { enabled: true, keywords: 'Sottovox', autoCopy: true, answerDisplay: 'window' });
    fireEvent.change(within(card()).getByPlaceholderText('Sottovox'), { target: { value: 'Sottovox, Computer ' } });
    await flush();
    expect(ports.store.data.get('question-mode')).toEqual({
      enabled: true,
      keywords: 'Sottovox, Computer ',
      closeOnClickOutside: true,
      afterClose: 'hide',
      autoCopy: true,
      answerDisplay: 'window',
      webSearch: true,
    });
  });

  it('keeps its German texts in both languages and its English-only texts as exact translator keys', async () => {
    await openSection('filters', { 'app-language': 'de' });
    expect(within(card()).getByText('Fragen mit Schlüsselwort beantworten')).toBeTruthy();
    expect(card().getAttribute('translate')).toBe('no');
    // The translator's keys stand as whole texts outside translate="no", and its table has their German.
    for (const [key, german] of [
      ['Configure how the AI refines your spoken text.', 'Lege fest, wie die KI deinen gesprochenen Text überarbeitet.'],
      ['Filter preset', 'Filtervorlage'],
      ['Output Language (Auto-Translate)', 'Ausgabesprache (automatisch übersetzen)'],
      ['Remove Filler Words', 'Füllwörter entfernen'],
      ['Fix Grammar & Punctuation', 'Grammatik & Zeichensetzung korrigieren'],
      ['Add Fitting Emojis', 'Passende Emojis ergänzen'],
      ['Auto-Format Lists', 'Listen automatisch formatieren'],
      ['Filter Preview', 'Filtervorschau'],
      ['Raw STT Input:', 'Rohe STT-Eingabe:'],
      ['Processed Output:', 'Bearbeiteter Text:'],
    ]) {
      expect(screen.getByText(key).closest('[translate="no"]')).toBeNull();
      expect(uiTranslations[key]).toBe(german);
    }
    for (const [key, german] of [
      ['Default (Balanced & Professional)', 'Standard (ausgewogen & professionell)'],
      ['Casual (Relaxed, adds Emojis)', 'Locker (entspannt, ergänzt Emojis)'],
      ['Developer (Preserves camelCase & code syntax)', 'Entwicklung (bewahrt camelCase & Code-Syntax)'],
      ['Custom', 'Benutzerdefiniert'],
      ['Off (Original Language)', 'Aus (Originalsprache)'],
      ['Mandarin (Chinese)', 'Mandarin (Chinesisch)'],
    ]) {
      expect(screen.getAllByRole('option', { hidden: true }).some((o) => o.textContent === key)).toBe(true);
      expect(uiTranslations[key]).toBe(german);
    }
    expect(document.querySelector('[data-preview="raw"]')!.textContent).toBe(`„${rawDe}“`);
  });
});

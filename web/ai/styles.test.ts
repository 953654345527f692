import { describe, expect, test } from 'vitest';
import { deepFreeze } from './testSupport';
import { defaultFilterSet } from './cleanupPrompt';
import {
  applyStyleOptions,
  defaultStyleGuidance,
  deleteStyle,
  editStyleGuidance,
  emptyStyles,
  germanStyleGuidance,
  isBuiltInStyle,
  listStyles,
  newStyleId,
  normalizeStyleOptions,
  normalizeStyles,
  setStyleOption,
  styleExists,
  styleGuidance,
  styleName,
  styleOptionsFor,
  type StyleOptionChange,
  type StyleOptions,
  type StyleSettings,
} from './styles';

const settings: StyleSettings = deepFreeze({
  edits: { email: 'Formal please.' },
  added: [{ id: 'custom-1', name: 'Tweets', guidance: 'Short and punchy.' }],
  options: {
    chat: { language: 'English' },
    'custom-1': { filters: { add_emojis: true } },
  },
});

describe('normalizeStyles', () => {
  test.each<[string, unknown, StyleSettings]>([
    ['absent', undefined, { edits: {}, added: [], options: {} }],
    ['not an object', 'x', { edits: {}, added: [], options: {} }],
    [
      'edits: other and blank dropped, trimmed and cut to 800',
      { edits: { other: 'x', chat: '   ', code: `  ${'c'.repeat(900)}`, bogus: 'y', email: 5 } },
      { edits: { code: 'c'.repeat(800) }, added: [], options: {} },
    ],
    [
      'added: category ids, blank names and non-text ids dropped; cuts',
      {
        added: [
          { id: 'email', name: 'Mine' },
          { id: 'custom-a', name: '  ' },
          { id: 7, name: 'Seven' },
          null,
          { id: 'custom-b', name: ` ${'n'.repeat(50)} `, guidance: ` ${'g'.repeat(900)}` },
          { id: 'custom-c', name: 'No guidance' },
          { id: 'custom-c', name: 'Same id kept' },
          { id: 'custom-d', name: 'Number', guidance: 42 },
        ],
      },
      {
        edits: {},
        added: [
          { id: 'custom-b', name: 'n'.repeat(40), guidance: 'g'.repeat(800) },
          { id: 'custom-c', name: 'No guidance', guidance: '' },
          { id: 'custom-c', name: 'Same id kept', guidance: '' },
          { id: 'custom-d', name: 'Number', guidance: '42' },
        ],
        options: {},
      },
    ],
    [
      'options: unknown id, other and empty dropped',
      {
        added: [{ id: 'custom-x', name: 'X' }],
        options: {
          other: { language: 'German' },
          'custom-gone': { language: 'German' },
          chat: { language: 'Klingon', filters: { use_clipboard: true, fix_grammar: 'yes' } },
          code: { language: 'off', filters: { preserve_code: true, use_clipboard: true } },
          'custom-x': { filters: { auto_enter: false } },
        },
      },
      {
        edits: {},
        added: [{ id: 'custom-x', name: 'X', guidance: '' }],
        options: { code: { language: 'off', filters: { preserve_code: true } }, 'custom-x': { filters: { auto_enter: false } } },
      },
    ],
  ])('%s', (_name, value, expected) => {
    expect(normalizeStyles(deepFreeze(value))).toEqual(expected);
  });

  test('a stored "__proto__" id stays plain data', () => {
    const stored = JSON.parse('{"added":[{"id":"__proto__","name":"P"}],"options":{"__proto__":{"language":"German"}}}');
    const result = normalizeStyles(stored);
    expect(Object.getPrototypeOf(result.options)).toBe(Object.prototype);
    expect(styleOptionsFor('__proto__', result)).toEqual({ language: 'German' });
    expect(styleOptionsFor('toString', result)).toEqual({});
  });
});

describe('normalizeStyleOptions', () => {
  test.each<[unknown, StyleOptions | undefined]>([
    [undefined, undefined],
    [{}, undefined],
    [{ language: 'German' }, { language: 'German' }],
    [{ language: 'off' }, { language: 'off' }],
    [{ language: 'german' }, undefined],
    [{ filters: { use_clipboard: true } }, undefined],
    [{ filters: { fix_grammar: false, x: true } }, { filters: { fix_grammar: false } }],
  ])('%j -> %j', (value, expected) => {
    expect(normalizeStyleOptions(value)).toEqual(expected);
  });
});

describe('style lookups', () => {
  test.each<[string, boolean, boolean, string, string, string]>([
    // id, isBuiltIn, exists, English name, German name, guidance
    ['email', true, true, 'Email', 'E-Mail', 'Formal please.'],
    ['ai', true, true, 'AI prompt', 'KI-Prompt', defaultStyleGuidance.ai],
    ['other', true, true, 'Neutral', 'Neutral', ''],
    ['custom-1', false, true, 'Tweets', 'Tweets', 'Short and punchy.'],
    ['custom-9', false, false, 'Neutral', 'Neutral', ''],
  ])('%s', (id, builtIn, exists, en, de, guidance) => {
    expect(isBuiltInStyle(id)).toBe(builtIn);
    expect(styleExists(id, settings)).toBe(exists);
    expect(styleName(id, settings, 'en')).toBe(en);
    expect(styleName(id, settings, 'de')).toBe(de);
    expect(styleGuidance(id, settings)).toBe(guidance);
  });

  test('styleOptionsFor answers a copy, or an empty record', () => {
    const options = styleOptionsFor('custom-1', settings);
    expect(options).toEqual({ filters: { add_emojis: true } });
    options.filters!.add_emojis = false;
    expect(settings.options['custom-1'].filters!.add_emojis).toBe(true);
    expect(styleOptionsFor('document', settings)).toEqual({});
  });
});

describe('applyStyleOptions', () => {
  test.each<[string, string, StyleOptions, string, boolean]>([
    ['style language "off" overrides German', 'German', { language: 'off' }, 'off', false],
    ['no style language keeps the global one', 'German', {}, 'German', false],
    ['filter override', 'off', { filters: { add_emojis: true } }, 'off', true],
  ])('%s', (_name, global, options, language, emojis) => {
    const filters = deepFreeze({ ...defaultFilterSet });
    const result = applyStyleOptions(filters, global, deepFreeze(options));
    expect(result.targetLanguage).toBe(language);
    expect(result.filters.add_emojis).toBe(emojis);
    expect(result.filters.fix_grammar).toBe(true);
  });
});

describe('setStyleOption', () => {
  test.each<[string, string, StyleOptionChange, Record<string, StyleOptions>]>([
    [
      'empty language removes the entry when nothing is left',
      'chat',
      { language: '' },
      { 'custom-1': { filters: { add_emojis: true } } },
    ],
    [
      'language added next to filters',
      'custom-1',
      { language: 'French' },
      { chat: { language: 'English' }, 'custom-1': { language: 'French', filters: { add_emojis: true } } },
    ],
    [
      'non-boolean removes the filter override and the entry',
      'custom-1',
      { filter: 'add_emojis', value: null },
      { chat: { language: 'English' } },
    ],
    [
      'new filter for a style without options',
      'code',
      { filter: 'preserve_code', value: true },
      {
        chat: { language: 'English' },
        'custom-1': { filters: { add_emojis: true } },
        code: { filters: { preserve_code: true } },
      },
    ],
    [
      'unknown language is not stored',
      'document',
      { language: 'Klingon' },
      { chat: { language: 'English' }, 'custom-1': { filters: { add_emojis: true } } },
    ],
  ])('%s', (_name, id, change, options) => {
    const result = setStyleOption(settings, id, change);
    expect(result.options).toEqual(options);
    expect(result.edits).toEqual(settings.edits);
    expect(result).not.toBe(settings);
  });
});

describe('listStyles', () => {
  test.each<['en' | 'de', string[], string]>([
    ['en', ['Email', 'Chat', 'Code', 'AI prompt', 'Document', 'Neutral', 'Tweets'], defaultStyleGuidance.chat],
    ['de', ['E-Mail', 'Chat', 'Code', 'KI-Prompt', 'Dokument', 'Neutral', 'Tweets'], germanStyleGuidance.chat],
  ])('%s', (language, names, chatGuidance) => {
    const rows = listStyles(settings, language);
    expect(rows.map((r) => r.name)).toEqual(names);
    expect(rows.map((r) => r.id)).toEqual(['email', 'chat', 'code', 'ai', 'document', 'other', 'custom-1']);
    expect(rows[0]).toEqual({ id: 'email', name: names[0], builtin: true, edited: true, guidance: 'Formal please.' });
    expect(rows[1]).toMatchObject({ edited: false, guidance: chatGuidance });
    expect(rows[5]).toEqual({ id: 'other', name: 'Neutral', builtin: true, edited: false, guidance: '' });
    expect(rows[6]).toEqual({ id: 'custom-1', name: 'Tweets', builtin: false, edited: false, guidance: 'Short and punchy.' });
  });
});

describe('editStyleGuidance', () => {
  test.each<[string, string, string | undefined]>([
    ['English default removes the edit', defaultStyleGuidance.email, undefined],
    ['German default removes the edit', ` ${germanStyleGuidance.email} `, undefined],
    ['blank removes the edit', '   ', undefined],
    ['new text trimmed', '  Be warm.  ', 'Be warm.'],
    ['cut to 800', 'e'.repeat(900), 'e'.repeat(800)],
  ])('%s', (_name, text, expected) => {
    const result = editStyleGuidance(settings, 'email', text);
    expect(result.edits.email).toBe(expected);
    expect(listStyles(result, 'en')[0].edited).toBe(expected !== undefined);
  });

  test('the neutral style takes no guidance', () => {
    expect(editStyleGuidance(settings, 'other', 'x').edits).toEqual({ email: 'Formal please.' });
  });
});

describe('deleteStyle', () => {
  test.each<[string, string, string[], string[]]>([
    ['custom style and its options', 'custom-1', [], ['chat']],
    ['unknown id changes nothing', 'custom-9', ['custom-1'], ['chat', 'custom-1']],
    ['a built-in style is not deleted', 'chat', ['custom-1'], ['chat', 'custom-1']],
  ])('%s', (_name, id, addedIds, optionKeys) => {
    const result = deleteStyle(settings, id);
    expect(result.added.map((style) => style.id)).toEqual(addedIds);
    expect(Object.keys(result.options)).toEqual(optionKeys);
  });
});

describe('newStyleId', () => {
  test.each<[string, StyleSettings, number, string]>([
    ['time 0', emptyStyles, 0, 'custom-0'],
    ['taken id gets an x', { ...emptyStyles, added: [{ id: 'custom-0', name: 'A', guidance: '' }] }, 0, 'custom-0x'],
    [
      'twice taken',
      {
        ...emptyStyles,
        added: [
          { id: 'custom-0', name: 'A', guidance: '' },
          { id: 'custom-0x', name: 'B', guidance: '' },
        ],
      },
      0,
      'custom-0xx',
    ],
    ['base 36', emptyStyles, 1_700_000_000_000, `custom-${(1_700_000_000_000).toString(36)}`],
  ])('%s', (_name, s, now, expected) => {
    expect(newStyleId(s, now)).toBe(expected);
  });
});

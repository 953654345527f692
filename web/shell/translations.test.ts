import { describe, expect, it } from 'vitest';
import { reverseUiTranslations, translateCore, translateUiText, uiLabels, uiTranslations } from './translations';

describe('uiTranslations', () => {
  const rows = Object.entries(uiTranslations);

  it('holds 117 rows: the base table then the overlay, question, provider and failed-dictation texts', () => {
    expect(rows).toHaveLength(117);
    expect(rows[0][0]).toBe('Feature Toggle Shortcuts');
    expect(rows[88][0]).toBe('Other');
    expect(rows[89][0]).toBe('Waking mic...');
    expect(rows[114][0]).toBe('The audio is in History.');
  });

  it('has whole texts as keys and German texts that end in " …" where the English ends in "..."', () => {
    for (const [en, de] of rows) {
      expect(en).toBe(en.trim());
      expect(de).not.toBe('');
      if (en.endsWith('...')) expect(de).toMatch(/ …$/);
    }
  });

  it.each([
    ['Loading...', 'Lädt …'],
    ['Ready...', 'Bereit …'],
    ['Hands-free', 'Freihand'],
    ['Stop', 'Stopp'],
    ['1,000 items', '1.000 Einträge'],
    ['It replaces it with:', 'wird es ersetzt durch:'],
    ['Describe your bug or suggestion...', 'Beschreibe den Fehler oder Vorschlag …'],
  ])('%s is %s in German', (en, de) => {
    expect(uiTranslations[en]).toBe(de);
  });

  it('maps a German text shared by two rows back to the later row', () => {
    expect(reverseUiTranslations['Snippet bearbeiten']).toBe('Edit snippet');
    expect(reverseUiTranslations['Stopp']).toBe('Stop');
  });
});

describe('translateUiText', () => {
  it.each([
    ['Stop', 'de', 'Stopp'],
    ['Stop', 'en', 'Stop'],
    [' Stop', 'de', ' Stop'],
    ['stop', 'de', 'stop'],
    ['Stop!', 'de', 'Stop!'],
    ['Stopp', 'en', 'Stopp'],
    ['constructor', 'de', 'constructor'],
    ['toString', 'de', 'toString'],
    ['', 'de', ''],
  ] as const)('%j under %s gives %j', (text, language, expected) => {
    expect(translateUiText(text, language)).toBe(expected);
  });
});

describe('the translator text rule', () => {
  it.each([
    ['\u00a0 Stop \n', 'de', '\u00a0 Stopp \n'],
    ['\u0085Stop\u3000', 'de', '\u0085Stopp\u3000'],
    ['\u0085\u2028', 'de', '\u0085\u2028'],
    ['\ufeffStop', 'de', '\ufeffStop'],
    ['   ', 'de', '   '],
    ['Snippet bearbeiten', 'en', 'Edit snippet'],
    ['Edit  snippet', 'de', 'Edit  snippet'],
    ['__proto__', 'en', '__proto__'],
  ] as const)('%j under %s gives %j', (text, language, expected) => {
    expect(translateCore(text, language)).toBe(expected);
  });
});

describe('uiLabels', () => {
  it('has every label in both languages', () => {
    expect(Object.keys(uiLabels.de).sort()).toEqual(Object.keys(uiLabels.en).sort());
    expect(uiLabels.de.settings).toBe('Einstellungen');
    expect(uiLabels.en['app.language.system.de']).toBe('System language detected: German');
  });
});

describe('addUiTranslations', () => {
  it('makes rows added later known to both directions of the page translator', async () => {
    const { addUiTranslations } = await import('./translations');
    expect(translateCore(' Zebra crossing settings ', 'de')).toBe(' Zebra crossing settings ');
    addUiTranslations([['Zebra crossing settings', 'Zebrastreifen-Einstellungen']]);
    expect(translateCore(' Zebra crossing settings ', 'de')).toBe(' Zebrastreifen-Einstellungen ');
    expect(translateCore('Zebrastreifen-Einstellungen', 'en')).toBe('Zebra crossing settings');
    expect(translateUiText('Zebra crossing settings', 'de')).toBe('Zebrastreifen-Einstellungen');
  });
});

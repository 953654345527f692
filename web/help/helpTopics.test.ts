import { describe, expect, it } from 'vitest';
import { parseHelpBody } from './HelpBody';
import { findHelpTopic, helpTopics } from './helpTopics';
import { paymentServiceName } from './paymentService';

// Id, group (English), English and German title, and the shape of the body in both languages
// (P = paragraph, Ln = bullet list of n items), in table order.
const outline: Array<[string, string, string, string, string]> = [
  ['how-it-works', 'Getting started', 'How Sottovox works', 'So funktioniert Sottovox', 'P P P'],
  ['hold', 'Talking', 'Hold: say something quickly', 'Halten: kurz etwas sagen', 'P P'],
  ['hands-free', 'Talking', 'Tap: hands-free for long dictation', 'Antippen: Freihand für lange Diktate', 'P L3 P P'],
  ['activation', 'Talking', 'Tap threshold & hold only', 'Tipp-Schwelle & nur Halten', 'P L2 P'],
  ['switch-hands-free', 'Talking', 'Switch to hands-free while talking', 'Beim Sprechen auf Freihand wechseln', 'P L2 P'],
  ['hotkey', 'Talking', 'Change the key', 'Taste ändern', 'P P'],
  ['api-key', 'Getting started', 'API key: why and where from?', 'API-Schlüssel: wozu und woher?', 'P P P'],
  ['providers', 'AI & text', 'AI provider & model', 'KI-Anbieter & Modell', 'P P P'],
  ['styles', 'AI & text', 'Text & style', 'Text & Stil', 'P L6 P P'],
  ['clipboard', 'AI & text', 'Clipboard AI', 'Zwischenablage-KI', 'P P'],
  ['question', 'AI & text', 'Ask a question', 'Frage stellen', 'P P P P'],
  ['snippets', 'AI & text', 'Voice snippets', 'Sprach-Snippets', 'P P'],
  ['dictionary', 'AI & text', 'Dictionary', 'Wörterbuch', 'P P'],
  ['translate', 'AI & text', 'Automatic translation', 'Automatisch übersetzen', 'P'],
  ['feature-shortcuts', 'More', 'Toggle features by key or voice', 'Funktionen per Taste oder Sprache schalten', 'P'],
  ['history', 'More', 'History & audio', 'Verlauf & Audio', 'P P P'],
  ['auto-style', 'AI & text', 'Adapt to the app', 'An das Programm anpassen', 'P P P P P'],
  ['insert-method', 'More', 'Type or paste?', 'Tippen oder einfügen?', 'P L3 P P'],
  ['updates', 'More', 'Updates', 'Updates', 'P P P'],
  ['not-typing', 'Troubleshooting', 'The text does not appear', 'Der Text erscheint nicht', 'P P'],
  ['microphone', 'Troubleshooting', 'Microphone not detected', 'Mikrofon wird nicht erkannt', 'P P'],
  ['privacy', 'More', 'Privacy', 'Datenschutz', 'P P'],
  ['overlay-opacity', 'More', 'Overlay: look & opacity', 'Overlay: Aussehen & Deckkraft', 'P P P P'],
  ['overlay-position', 'More', 'Overlay: position', 'Overlay: Position', 'P L3 P'],
  ['background', 'Getting started', 'In the background & opening settings', 'Im Hintergrund & Einstellungen öffnen', 'P P'],
  ['support', 'More', 'Feedback & support', 'Feedback & Unterstützung', 'P P'],
  ['diagnostics', 'More', 'Diagnostics', 'Diagnose', 'P P L3 P'],
];

const groupsDe: Record<string, string> = {
  'Getting started': 'Erste Schritte',
  Talking: 'Sprechen',
  'AI & text': 'KI & Text',
  More: 'Mehr',
  Troubleshooting: 'Probleme lösen',
};

const shape = (text: string) =>
  parseHelpBody(text)
    .map((b) => (b.kind === 'list' ? `L${b.items.length}` : 'P'))
    .join(' ');

describe('help topics', () => {
  it('are the 27 topics of the table, in its order, with their groups and titles', () => {
    expect(helpTopics.map((t) => [t.id, t.group.en, t.title.en, t.title.de])).toEqual(outline.map(([id, g, en, de]) => [id, g, en, de]));
    for (const t of helpTopics) expect(t.group.de).toBe(groupsDe[t.group.en]);
  });

  it.each(outline)('%s has texts in both languages, its body in the outline’s shape', (id, _g, _en, _de, bodyShape) => {
    const t = findHelpTopic(id)!;
    for (const language of ['en', 'de'] as const) {
      expect(t.short[language].trim()).not.toBe('');
      expect(shape(t.body[language])).toBe(bodyShape);
      // Every block has text, and no paragraph carries a bullet by mistake.
      for (const block of parseHelpBody(t.body[language])) {
        if (block.kind === 'paragraph') expect(block.text).not.toMatch(/^\s*$|•/);
        else for (const item of block.items) expect(item.trim()).not.toBe('');
      }
    }
    // No German text is the English one left in place (the table gives "Updates" for both titles).
    expect(t.short.de).not.toBe(t.short.en);
    expect(t.body.de).not.toBe(t.body.en);
    if (id !== 'updates') expect(t.title.de).not.toBe(t.title.en);
    // Each short text is one sentence.
    for (const language of ['en', 'de'] as const) expect(t.short[language]).not.toMatch(/[.!?;] \p{Lu}/u);
    // Labels are quoted in each language's own marks: “…” in English, „…“ in German.
    const count = (text: string, mark: string) => text.split(mark).length - 1;
    for (const text of [t.short.en, t.body.en]) {
      expect(text).not.toMatch(/[„"]/);
      expect(count(text, '“')).toBe(count(text, '”'));
    }
    for (const text of [t.short.de, t.body.de]) {
      expect(text).not.toMatch(/[”"]/);
      expect(count(text, '„')).toBe(count(text, '“'));
    }
  });

  it('have lower-case search words separated by single spaces, with the Groq key prefix and the payment service filled in', () => {
    for (const t of helpTopics) expect(t.keywords).toMatch(/^[^\sA-Z]+( [^\sA-Z]+)*$/);
    expect(findHelpTopic('api-key')!.keywords).toBe(
      'api key schlüssel groq gsk kostenlos free byok token kosten cost anmeldeinformationsverwaltung credential manager tresor vault verschlüsselt encrypted',
    );
    expect(findHelpTopic('support')!.keywords).toBe(
      `feedback fehler bug kontakt contact nachricht message kaffee coffee spende donate ${paymentServiceName.toLowerCase()} unterstützen support version`,
    );
    expect(findHelpTopic('updates')!.keywords).toBe(
      "update aktualisieren version neu new installieren install download herunterladen microsoft store was ist neu what's new changelog änderungen changes",
    );
  });

  it('name what this desktop uses where a Windows facility would be, in both languages', () => {
    for (const t of helpTopics) {
      for (const text of [t.title.en, t.title.de, t.short.en, t.short.de, t.body.en, t.body.de]) {
        expect(text).not.toMatch(/Windows|Credential Manager|Anmeldeinformationsverwaltung|Microsoft Store|[Aa]dministrator/);
      }
    }
    expect(findHelpTopic('api-key')!.body.en).toContain('Secret Service');
    expect(findHelpTopic('api-key')!.body.de).toContain('Secret Service');
    expect(findHelpTopic('microphone')!.body.en).toContain('“System default”');
    expect(findHelpTopic('microphone')!.body.de).toContain('„Systemstandard“');
    expect(findHelpTopic('background')!.body.de).toContain('„Settings“');
  });

  it('finds a topic by id, and none for an unknown id', () => {
    expect(findHelpTopic('dictionary')?.title.en).toBe('Dictionary');
    expect(findHelpTopic('nope')).toBeNull();
    expect(findHelpTopic(null)).toBeNull();
    expect(new Set(helpTopics.map((t) => t.id)).size).toBe(27);
  });
});

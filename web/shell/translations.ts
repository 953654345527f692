// Interface texts in English and German; the rule for which to use is in TEXTS.md.
//
// `chooseText` is the way a page shows a text: both texts at the point of use. `uiLabels` holds the
// page shell's four keyed labels (`t` of useI18n). `uiTranslations` is the English-to-German table of
// the English-only texts, used by the page translator and by `translateUiText` (overlay statuses).
// Keys are whole texts as the pages render them, without surrounding whitespace.

export type UiLanguage = 'de' | 'en';

/**
 * How a page shows a text in the interface language: both texts written where they are used, and
 * the one of the current language chosen. Elements holding texts chosen this way carry
 * translate="no", so the page translator does not work on them a second time (see TEXTS.md).
 */
export type ChooseText = (en: string, de: string) => string;

export function chooseText(language: UiLanguage, en: string, de: string): string {
  return language === 'de' ? de : en;
}

/** The English and the German text of one entry of a table of texts (style names, switch names ...). */
export interface TextPair {
  readonly en: string;
  readonly de: string;
}

/** chooseText bound to one language, for a view that is handed its language rather than reading it. */
export function textChooser(language: UiLanguage): ChooseText {
  return (en, de) => chooseText(language, en, de);
}

export const uiLabels: Readonly<Record<UiLanguage, Readonly<Record<string, string>>>> = Object.freeze({
  en: Object.freeze({
    'app.language': 'App language',
    'app.language.system': 'System language detected: English',
    'app.language.system.de': 'System language detected: German',
    settings: 'Settings',
  }),
  de: Object.freeze({
    'app.language': 'App-Sprache',
    'app.language.system': 'Erkannte Systemsprache: Englisch',
    'app.language.system.de': 'Erkannte Systemsprache: Deutsch',
    settings: 'Einstellungen',
  }),
});

const baseTranslations: ReadonlyArray<readonly [string, string]> = [
  ['Feature Toggle Shortcuts', 'Funktions-Kurzbefehle'],
  ['Quickly enable or disable AI filters via your keyboard.', 'KI-Filter schnell per Tastatur ein- oder ausschalten.'],
  ['Personal Dictionary', 'Persönliches Wörterbuch'],
  ['Add New Word', 'Neues Wort hinzufügen'],
  ['Your saved words', 'Gespeicherte Wörter'],
  ['No rules yet. Try adding one above!', 'Noch keine Regeln. Füge oben eine hinzu!'],
  ['History Capacity', 'Verlaufskapazität'],
  ['Choose how many raw dictations to keep in history.', 'Lege fest, wie viele Rohdiktate im Verlauf gespeichert werden.'],
  ['Off (Do not save history)', 'Aus (Verlauf nicht speichern)'],
  ['100 items', '100 Einträge'],
  ['1,000 items', '1.000 Einträge'],
  ['10,000 items', '10.000 Einträge'],
  ['Unlimited (available disk space)', 'Unbegrenzt (verfügbarer Speicherplatz)'],
  ['No dictations recorded yet. Start holding your hotkey to talk!', 'Noch keine Diktate. Halte deinen Kurzbefehl gedrückt, um zu sprechen!'],
  ['Voice Snippets (Macros)', 'Sprach-Snippets (Makros)'],
  ['Say a short trigger phrase to automatically inject a large text block.', 'Sage eine kurze Auslösephrase, um automatisch einen größeren Textblock einzufügen.'],
  ['Trigger Phrase', 'Auslösephrase'],
  ['Expansion Block (Markdown supported)', 'Ersetzungstext (Markdown unterstützt)'],
  ['Your saved snippets', 'Gespeicherte Snippets'],
  ['No snippets created yet. Add one above to start!', 'Noch keine Snippets. Füge oben eines hinzu!'],
  ['When you say:', 'Wenn du sagst:'],
  ['It replaces it with:', 'wird es ersetzt durch:'],
  ['Configure how the AI refines your spoken text.', 'Lege fest, wie die KI deinen gesprochenen Text überarbeitet.'],
  ['Filter preset', 'Filtervorlage'],
  ['Default (Balanced & Professional)', 'Standard (ausgewogen & professionell)'],
  ['Casual (Relaxed, adds Emojis)', 'Locker (entspannt, ergänzt Emojis)'],
  ['Developer (Preserves camelCase & code syntax)', 'Entwicklung (bewahrt camelCase & Code-Syntax)'],
  ['Custom', 'Benutzerdefiniert'],
  ['Remove Filler Words', 'Füllwörter entfernen'],
  ['Fix Grammar & Punctuation', 'Grammatik & Zeichensetzung korrigieren'],
  ['Preserve Code Casing & Syntax', 'Code-Großschreibung & Syntax bewahren'],
  ['Add Fitting Emojis', 'Passende Emojis ergänzen'],
  ['Auto-Format Lists', 'Listen automatisch formatieren'],
  ['Auto-Submit (Press Enter)', 'Automatisch absenden (Eingabetaste)'],
  ['Enable Clipboard AI Context', 'KI-Kontext aus Zwischenablage aktivieren'],
  ['Custom Trigger Word(s)', 'Eigene Auslösewörter'],
  ['Filter Preview', 'Filtervorschau'],
  ['Processed Output:', 'Bearbeiteter Text:'],
  ['Raw STT Input:', 'Rohe STT-Eingabe:'],
  ['Digital EQ Bars', 'Digitale EQ-Balken'],
  ['Orbital Pulse', 'Orbitaler Puls'],
  ['Jitter Line', 'Zitterlinie'],
  ['Output Language (Auto-Translate)', 'Ausgabesprache (automatisch übersetzen)'],
  ['Off (Original Language)', 'Aus (Originalsprache)'],
  ['German', 'Deutsch'],
  ['Spanish', 'Spanisch'],
  ['French', 'Französisch'],
  ['Italian', 'Italienisch'],
  ['Russian', 'Russisch'],
  ['Japanese', 'Japanisch'],
  ['Mandarin (Chinese)', 'Mandarin (Chinesisch)'],
  ['About & Support', 'Über & Unterstützung'],
  ['Bugs & Feedback', 'Fehler & Feedback'],
  ['Cancel', 'Abbrechen'],
  ['Loading...', 'Lädt …'],
  ['Ready...', 'Bereit …'],
  ['No API Key found! Open Settings.', 'Kein API-Schlüssel gefunden. Einstellungen öffnen.'],
  ['If STT hears...', 'Wenn STT hört …'],
  ['Replace it with...', 'Ersetzen durch …'],
  ['Remove this word', 'Wort entfernen'],
  ['LLM Output', 'LLM-Ausgabe'],
  ['Raw Transcript', 'Rohes Transkript'],
  ['Stop', 'Stopp'],
  ['Copy to clipboard', 'In Zwischenablage kopieren'],
  ['Delete entry', 'Eintrag löschen'],
  ['Edit Snippet', 'Snippet bearbeiten'],
  ['Create New Snippet', 'Neues Snippet erstellen'],
  ['Update Snippet', 'Snippet aktualisieren'],
  ['Save Snippet', 'Snippet speichern'],
  ['Edit snippet', 'Snippet bearbeiten'],
  ['Delete snippet', 'Snippet löschen'],
  ['Individual Processing Rules', 'Individuelle Verarbeitungsregeln'],
  ['Fine-tune the processing applied to every dictation.', 'Verarbeitung jeder Diktierung fein abstimmen.'],
  ['Voice Toggle Triggers', 'Sprach-Auslöser für Umschalter'],
  ['Speak a phrase to activate a toggle. Leave it blank to disable it.', 'Sprich eine Phrase zum Aktivieren. Leer lassen zum Deaktivieren.'],
  ['Listening for keystroke...', 'Drück jetzt die gewünschte Taste …'],
  ['Listening...', 'Hört zu …'],
  ['Clear shortcut', 'Kurzbefehl löschen'],
  ['Clear trigger', 'Auslöser löschen'],
  ['Describe your bug or suggestion...', 'Beschreibe den Fehler oder Vorschlag …'],
  ['Dismiss', 'Ausblenden'],
  ['Select your AI provider, enter your API key, and choose your refinement model.', 'KI-Anbieter wählen, API-Schlüssel eingeben und Überarbeitungsmodell auswählen.'],
  ['API Key saved', 'API-Schlüssel gespeichert'],
  ['Re-fetch live model list from API', 'Live-Modellliste erneut von der API laden'],
  ['Fetching live available models and pricing from provider API...', 'Verfügbare Modelle und Preise werden von der Anbieter-API geladen …'],
  ['No models found or error reaching API.', 'Keine Modelle gefunden oder API nicht erreichbar.'],
  ['Improvement', 'Verbesserung'],
  ['Bug', 'Fehler'],
  ['Other', 'Sonstiges'],
];

const addedTranslations: ReadonlyArray<readonly [string, string]> = [
  ['Waking mic...', 'Mikrofon startet …'],
  ['Processing...', 'Verarbeite …'],
  ['Refining thought...', 'Text wird überarbeitet …'],
  ['Inserting...', 'Wird eingefügt …'],
  ['Working on the clipboard...', 'Zwischenablage wird bearbeitet …'],
  ['Thinking about your question...', 'Frage wird beantwortet …'],
  ['Searching the web...', 'Suche im Web …'],
  ['The answer window could not be opened. Your question is saved in History.', 'Das Antwortfenster ließ sich nicht öffnen. Deine Frage ist im Verlauf gespeichert.'],
  ['The answer window could not be opened. History is off, so the question was not kept.', 'Das Antwortfenster ließ sich nicht öffnen. Der Verlauf ist ausgeschaltet, die Frage wurde nicht behalten.'],
  ['The answer window could not be opened, and the question could not be saved.', 'Das Antwortfenster ließ sich nicht öffnen, und die Frage konnte nicht gespeichert werden.'],
  ['Some parts could not be transcribed. History is off, so the recording was not kept.', 'Teile konnten nicht erkannt werden. Der Verlauf ist ausgeschaltet, die Aufnahme wurde nicht behalten.'],
  ['Some parts could not be transcribed, and the recording could not be saved.', 'Teile konnten nicht erkannt werden, und die Aufnahme konnte nicht gespeichert werden.'],
  ['Hands-free', 'Freihand'],
  ['Help', 'Hilfe'],
  ['Ultra-fast inference engine for open-weights models.', 'Ultraschnelle Inferenz-Engine für Modelle mit offenen Gewichten.'],
  ['The original ChatGPT models, with your own key.', 'Die originalen ChatGPT-Modelle, mit deinem eigenen Schlüssel.'],
  ['Unified API gateway to access 100+ open and proprietary models.', 'Einheitliches API-Gateway zu über 100 offenen und proprietären Modellen.'],
  ['Claude models specializing in high-reasoning, accuracy, and nuance.', 'Claude-Modelle, spezialisiert auf gründliches Denken, Genauigkeit und Nuancen.'],
  ["Google's fast, multimodal Gemini models with massive context windows.", 'Googles schnelle, multimodale Gemini-Modelle mit riesigen Kontextfenstern.'],
  ['to stop', 'beenden'],
  ['to discard', 'verwerfen'],
  ['Discarded', 'Verworfen'],
  ['Auto-stop in under a minute', 'Automatischer Stopp in unter einer Minute'],
  ['Some parts could not be transcribed. The full audio is in History.', 'Einige Teile konnten nicht erkannt werden. Das komplette Audio liegt im Verlauf.'],
  ['Transcription failed. The audio is saved in History.', 'Erkennung fehlgeschlagen. Das Audio liegt im Verlauf.'],
  ['The audio is in History.', 'Das Audio liegt im Verlauf.'],
  ['Transcription failed. History is off, so the recording was not kept.', 'Erkennung fehlgeschlagen. Der Verlauf ist ausgeschaltet, die Aufnahme wurde nicht behalten.'],
  ['Transcription failed, and the recording could not be saved.', 'Erkennung fehlgeschlagen, und die Aufnahme konnte nicht gespeichert werden.'],
];

// Prototype-less objects: "constructor" or "toString" must never look like table keys.
const forward: Record<string, string> = Object.create(null);
const backward: Record<string, string> = Object.create(null);

/**
 * Adds rows to the page translator's table. The settings pages add the German of their English-only
 * texts when their module loads, so those texts travel in the settings window's code, not in the
 * overlay's. A later row for the same English (or German) text wins.
 */
export function addUiTranslations(rows: ReadonlyArray<readonly [string, string]>): void {
  for (const [en, de] of rows) {
    forward[en] = de;
    backward[de] = en;
  }
}

addUiTranslations([...baseTranslations, ...addedTranslations]);

/** English text to German text. */
export const uiTranslations: Readonly<Record<string, string>> = forward;

/** German text to English text; where two rows share a German text the later row wins. */
export const reverseUiTranslations: Readonly<Record<string, string>> = backward;

function lookup(table: Readonly<Record<string, string>>, text: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(table, text) ? table[text] : undefined;
}

/** The German text of an exact table key under "de"; every other text, and every text under "en", unchanged. */
export function translateUiText(text: string, language: UiLanguage): string {
  if (language !== 'de') return text;
  return lookup(uiTranslations, text) ?? text;
}

/**
 * The page translator's text rule: keep leading and trailing whitespace, translate the core exactly
 * (to German under "de", back to English otherwise).
 */
export function translateCore(text: string, language: UiLanguage): string {
  // Unicode's white space: JavaScript's \s would miss U+0085 and wrongly count U+FEFF.
  if (!/\P{White_Space}/u.test(text)) return text;
  const lead = /^\p{White_Space}*/u.exec(text)![0];
  const trail = /\p{White_Space}*$/u.exec(text)![0];
  const core = text.slice(lead.length, text.length - trail.length);
  const found = lookup(language === 'de' ? uiTranslations : reverseUiTranslations, core);
  return found === undefined ? text : lead + found + trail;
}

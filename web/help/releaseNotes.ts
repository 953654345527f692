// The program's release notes, newest first, compiled into the settings window's code: shown once
// after an update (WhatsNewDialog) and listed on the About & feedback page (WhatsNew).
import type { ReleaseNote } from './releaseNoteTypes';

/** Positive when a is the newer version, negative when b is, 0 when equal ("1.2" = "1.2.0", "8-beta" reads as 8). */
export function compareVersions(a: string, b: string): number {
  const parts = (version: string) => version.split('.').map((part) => Number(/^\d*/.exec(part)?.[0] || 0));
  const pa = parts(a);
  const pb = parts(b);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const difference = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

export const releaseNotes: readonly ReleaseNote[] = Object.freeze([
  {
    version: '1.15.8',
    date: '2026-11-24',
    title: { en: 'Just ask', de: 'Frag einfach' },
    en: [
      'Ask by voice: start with “Sottovox” and your question. The answer is shown and nothing is typed; misheard variants of the name are recognised too.',
      'The answer slides open in the overlay, away from its screen edge, and appears word by word. A separate window is an option, and the tray’s “Last answer” brings the answer back.',
      'Questions about current events are answered with a web search, with the sources listed.',
      'The overlay sits at the bottom, top, left or right, at the app’s window or wherever you drag it, on any of your screens. A freely placed overlay needs to be dragged into place once more.',
      'Text goes into the window where you started dictating, or onto the clipboard when that window has been closed.',
      'Lists are made only when you dictate a list.',
      'One style and a duplicate filter preset are gone, and the settings are regrouped.',
    ],
    de: [
      'Frag per Stimme: Fang mit „Sottovox“ und deiner Frage an. Die Antwort wird angezeigt und nichts getippt; auch falsch verstandene Varianten des Namens werden erkannt.',
      'Die Antwort klappt im Overlay auf, weg von seinem Bildschirmrand, und erscheint Wort für Wort. Ein eigenes Fenster gibt es auf Wunsch, und „Last answer“ im Leisten-Symbol holt die Antwort zurück.',
      'Fragen zu aktuellen Ereignissen beantwortet eine Websuche, mit den Quellen dazu.',
      'Das Overlay sitzt unten, oben, links oder rechts, am Programmfenster oder dort, wohin du es ziehst, auf jedem deiner Bildschirme. Ein frei platziertes Overlay musst du einmal neu an seine Stelle ziehen.',
      'Der Text landet in dem Fenster, in dem du zu diktieren begonnen hast, oder in der Zwischenablage, wenn dieses Fenster geschlossen wurde.',
      'Listen entstehen nur noch, wenn du eine Liste diktierst.',
      'Ein Stil und eine doppelte Filtervorlage sind weg, und die Einstellungen sind neu geordnet.',
    ],
  },
  {
    version: '1.15.5',
    date: '2026-11-20',
    title: { en: 'Hear it, see it, send it safely', de: 'Hören, sehen, sicher senden' },
    en: [
      'Diagnostics on the About & feedback page: copy the latest errors or attach them to your feedback, without texts, audio or keys.',
      'Switch to hands-free in mid-sentence: hold the key long enough, or let go of the main key and keep holding the modifier. Both times are adjustable.',
      'The visualizer moves over a history entry while its recording plays.',
      'A slider for the overlay’s opacity (10–100 %).',
      'Parts of the overlay can be switched off.',
      'Read along: in hands-free mode the overlay shows what you have said every few seconds.',
      'A smoother glow.',
      'Line breaks no longer send chat messages early.',
      'F1 opens the help for the setting under the mouse.',
      'Subtler scrollbars.',
      'Revised help.',
      'Support Sottovox with an amount of your choice.',
    ],
    de: [
      'Diagnose auf der Seite Über & Feedback: Kopiere die letzten Fehler oder häng sie an dein Feedback an, ohne Texte, Audio oder Schlüssel.',
      'Mitten im Satz auf Freihand wechseln: Halte die Taste lange genug, oder lass die Haupttaste los und halte die Zusatztaste weiter. Beide Zeiten sind einstellbar.',
      'Die Visualisierung läuft über einem Verlaufseintrag, während seine Aufnahme spielt.',
      'Ein Regler für die Deckkraft des Overlays (10–100 %).',
      'Teile des Overlays lassen sich abschalten.',
      'Mitlesen: Im Freihand-Modus zeigt das Overlay alle paar Sekunden, was du bisher gesagt hast.',
      'Ein weicheres Leuchten.',
      'Zeilenumbrüche schicken Chat-Nachrichten nicht mehr zu früh ab.',
      'F1 öffnet die Hilfe zur Einstellung unter der Maus.',
      'Dezentere Bildlaufleisten.',
      'Überarbeitete Hilfe.',
      'Unterstütze Sottovox mit einem Betrag deiner Wahl.',
    ],
  },
  {
    version: '1.15.3',
    date: '2026-11-19',
    title: { en: 'Your styles, your apps', de: 'Deine Stile, dein Programm' },
    en: [
      'Create and edit your own styles, and try them out first.',
      'Styles per application and web site, shown in the overlay.',
      'The notes of an update before you install it, a one-time notice of what is new afterwards, and the full history on the About & feedback page.',
      'Feedback is sent directly from the program.',
      'The dictionary helps the speech recognition, with suggestions from your history.',
      'Styles with their own output language and filters.',
      'API keys are kept in your desktop keyring through the Secret Service.',
      'Recordings can be deleted after 1 to 90 days.',
      'A safer clipboard assistant, and snippets with umlauts, full stops and dollar signs.',
      'Updates ask once more before the restart.',
      'Dictation works with only an OpenRouter key.',
      'No outdated model names in the provider choice.',
    ],
    de: [
      'Eigene Stile anlegen und bearbeiten, und vorher ausprobieren.',
      'Stile je Programm und Webseite, angezeigt im Overlay.',
      'Die Notizen eines Updates vor der Installation, ein einmaliger Hinweis auf das Neue danach und die ganze Geschichte auf der Seite Über & Feedback.',
      'Feedback geht direkt aus dem Programm.',
      'Das Wörterbuch hilft der Spracherkennung, mit Vorschlägen aus deinem Verlauf.',
      'Stile mit eigener Ausgabesprache und eigenen Filtern.',
      'API-Schlüssel liegen über den Secret Service im Schlüsselbund deines Desktops.',
      'Aufnahmen lassen sich nach 1 bis 90 Tagen löschen.',
      'Ein sichererer Zwischenablage-Assistent und Snippets mit Umlauten, Punkten und Dollarzeichen.',
      'Updates fragen vor dem Neustart noch einmal nach.',
      'Diktieren klappt auch nur mit einem OpenRouter-Schlüssel.',
      'Keine veralteten Modellnamen mehr in der Anbieterauswahl.',
    ],
  },
  {
    version: '1.15.2',
    date: '2026-11-19',
    title: { en: 'Tap once, talk for minutes', de: 'Antippen, minutenlang reden' },
    en: [
      'Hands-free mode: tap, talk, press again; Esc discards.',
      'Transcription while you talk, with the audio saved continuously.',
      'Long texts are pasted in one go, and your clipboard is kept.',
      'The text adapts to the application, and lists are recognised.',
      'Microphone choice, ten overlay animations, a new introduction and searchable help (F1).',
      'Models kept current, and updates from inside the program.',
    ],
    de: [
      'Freihand-Modus: antippen, reden, nochmal drücken; Esc verwirft.',
      'Erkennung schon beim Sprechen, das Audio wird laufend gespeichert.',
      'Lange Texte werden in einem Rutsch eingefügt, deine Zwischenablage bleibt erhalten.',
      'Der Text passt sich dem Programm an, und Listen werden erkannt.',
      'Mikrofonwahl, zehn Overlay-Animationen, eine neue Einführung und durchsuchbare Hilfe (F1).',
      'Modelle bleiben aktuell, und Updates kommen aus dem Programm heraus.',
    ],
  },
  {
    version: '1.11.0',
    date: '2026-11-01',
    title: { en: 'Lightweight dictation', de: 'Leichtgewichtiges Diktat' },
    en: ['A much smaller program: the local read-aloud voices are gone.'],
    de: ['Ein viel kleineres Programm: Die lokalen Vorlesestimmen sind weg.'],
  },
  {
    version: '1.6.0',
    date: '2026-08-18',
    title: { en: 'Several AI providers', de: 'Mehrere KI-Anbieter' },
    en: ['Refine your text with Groq, OpenAI, OpenRouter, Anthropic or Gemini, using your own key.'],
    de: ['Lass deinen Text mit Groq, OpenAI, OpenRouter, Anthropic oder Gemini überarbeiten, mit deinem eigenen Schlüssel.'],
  },
  {
    version: '1.2.0',
    date: '2026-03-03',
    title: { en: 'Clipboard AI', de: 'Zwischenablage-KI' },
    en: ['Spoken commands about the copied text: copy, say what to do with it, and the result is typed.'],
    de: ['Gesprochene Befehle zum kopierten Text: kopieren, sagen, was damit passieren soll, und das Ergebnis wird getippt.'],
  },
]);

/** The rows newer than `from` and not newer than `to`, in table order. */
export function releaseNotesBetween(from: string, to: string, table: readonly ReleaseNote[] = releaseNotes): ReleaseNote[] {
  return table.filter((row) => compareVersions(row.version, from) > 0 && compareVersions(row.version, to) <= 0);
}

/** A row's date as day, month name and year: "24 November 2026" / "24. November 2026", the same in every time zone. */
export function formatReleaseDate(date: string, lang: string): string {
  const [year, month, day] = date.split('-').map(Number);
  return new Intl.DateTimeFormat(lang === 'de' ? 'de-DE' : 'en-GB', { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' }).format(
    new Date(Date.UTC(year, month - 1, day, 12)),
  );
}

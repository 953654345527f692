// The settings window's help: 27 short topics in English and German, each with a title, a
// one-sentence summary, a body in the help markup (blocks split by blank lines; a block whose every
// line starts with "• " is a list) and the search words of both languages.
import type { TextPair } from '../shell/translations';
import { paymentServiceName } from './paymentService';

export interface HelpGroup {
  en: string;
  de: string;
}

export interface HelpTopic {
  id: string;
  group: HelpGroup;
  title: TextPair;
  short: TextPair;
  body: TextPair;
  keywords: string;
}

export const helpGroups = Object.freeze({
  start: Object.freeze({ en: 'Getting started', de: 'Erste Schritte' }),
  talking: Object.freeze({ en: 'Talking', de: 'Sprechen' }),
  ai: Object.freeze({ en: 'AI & text', de: 'KI & Text' }),
  more: Object.freeze({ en: 'More', de: 'Mehr' }),
  trouble: Object.freeze({ en: 'Troubleshooting', de: 'Probleme lösen' }),
});

/** A body from its blocks: a text is a paragraph, a list of texts a bullet list. */
type Block = string | readonly string[];
const body = (...blocks: Block[]) =>
  blocks.map((block) => (typeof block === 'string' ? block : block.map((item) => `• ${item}`).join('\n'))).join('\n\n');

interface TopicSource {
  id: string;
  group: HelpGroup;
  title: TextPair;
  short: TextPair;
  en: Block[];
  de: Block[];
  keywords: string;
}

const topic = ({ id, group, title, short, en, de, keywords }: TopicSource): HelpTopic =>
  Object.freeze({ id, group, title, short, body: Object.freeze({ en: body(...en), de: body(...de) }), keywords });

const { start, talking, ai, more, trouble } = helpGroups;

export const helpTopics: readonly HelpTopic[] = Object.freeze([
  topic({
    id: 'how-it-works',
    group: start,
    title: { en: 'How Sottovox works', de: 'So funktioniert Sottovox' },
    short: {
      en: 'Sottovox runs in the background, listens while you use its key and types what you said into the app you are working in.',
      de: 'Sottovox läuft im Hintergrund, hört zu, während du seine Taste nutzt, und tippt das Gesagte in das Programm, in dem du arbeitest.',
    },
    en: [
      'Sottovox runs in the background with an icon in the system tray. When you press the push-to-talk key (F8 unless you chose another), it listens through your microphone. The speech recognition of your AI provider writes down what you say, its language model cleans the text up, and Sottovox types it into the application in front, right where your cursor is.',
      'There are two ways to talk: hold the key for a short sentence and let go when you are done, or tap it once to dictate hands-free for as long as you like and press it again to finish.',
      'Tip: point at a setting in this window and press F1 to open the help for it.',
    ],
    de: [
      'Sottovox läuft im Hintergrund mit einem Symbol im Infobereich der Leiste. Drückst du die Sprechtaste (F8, wenn du keine andere gewählt hast), hört es über dein Mikrofon zu. Die Spracherkennung deines KI-Anbieters schreibt mit, sein Sprachmodell bringt den Text in Form, und Sottovox tippt ihn in das Programm im Vordergrund, genau dort, wo dein Cursor steht.',
      'Es gibt zwei Arten zu sprechen: Halte die Taste für einen kurzen Satz gedrückt und lass los, wenn du fertig bist, oder tippe sie einmal an, um freihändig beliebig lange zu diktieren, und drück sie zum Beenden noch einmal.',
      'Tipp: Zeig mit der Maus auf eine Einstellung in diesem Fenster und drück F1, dann öffnet sich die Hilfe dazu.',
    ],
    keywords: 'start anfang überblick overview grundlagen basics',
  }),
  topic({
    id: 'hold',
    group: talking,
    title: { en: 'Hold: say something quickly', de: 'Halten: kurz etwas sagen' },
    short: {
      en: 'Hold the key while you talk and let go: the text is inserted.',
      de: 'Halte die Taste, während du sprichst, und lass los: Der Text wird eingefügt.',
    },
    en: [
      'Hold the push-to-talk key (F8 by default) while you talk. When you let go, Sottovox ends the recording, cleans up the text and inserts it into the app you were working in.',
      'Hold the key longer than the tap threshold (0.7 seconds unless you changed it). A shorter press counts as a tap and starts hands-free mode instead; with “Hold only” every press ends when you let go.',
    ],
    de: [
      'Halte die Sprechtaste (standardmäßig F8) gedrückt, während du sprichst. Sobald du loslässt, beendet Sottovox die Aufnahme, bringt den Text in Form und fügt ihn in das Programm ein, in dem du gearbeitet hast.',
      'Halte die Taste länger als die Tipp-Schwelle (0,7 Sekunden, wenn du sie nicht geändert hast). Ein kürzerer Druck zählt als Antippen und startet stattdessen den Freihand-Modus; mit „Nur Halten“ endet jeder Druck beim Loslassen.',
    ],
    keywords: 'push to talk ptt drücken gedrückt halten hold press f8 taste key',
  }),
  topic({
    id: 'hands-free',
    group: talking,
    title: { en: 'Tap: hands-free for long dictation', de: 'Antippen: Freihand für lange Diktate' },
    short: {
      en: 'Tap the key once and talk for as long as you like; press it again when you are done.',
      de: 'Tippe die Taste einmal an und sprich, so lange du willst; drück sie noch einmal, wenn du fertig bist.',
    },
    en: [
      'Tap the key briefly and Sottovox keeps recording after you let go. While hands-free mode runs, the overlay shows a red dot and a timer.',
      [
        'Press the key again to finish: the text is inserted.',
        'Press Esc to discard the recording.',
        'After 30 minutes the recording stops by itself; the timer turns yellow one minute before.',
      ],
      'Long dictations are transcribed in sections while you are still talking, so the text is ready soon after you finish. The full audio is saved continuously and kept in History, so nothing is lost when a section cannot be transcribed.',
      'With “Read along in hands-free mode” under Recording, the overlay shows what you have said so far.',
    ],
    de: [
      'Tippst du die Taste nur kurz an, nimmt Sottovox nach dem Loslassen weiter auf. Solange der Freihand-Modus läuft, zeigt das Overlay einen roten Punkt und einen Timer.',
      [
        'Drück die Taste noch einmal, um fertig zu werden: Der Text wird eingefügt.',
        'Esc verwirft die Aufnahme.',
        'Nach 30 Minuten stoppt die Aufnahme von selbst; eine Minute vorher wird der Timer gelb.',
      ],
      'Lange Diktate werden schon während des Sprechens abschnittsweise erkannt, so ist der Text kurz nach dem Ende fertig. Das komplette Audio wird laufend gespeichert und bleibt im Verlauf, damit nichts verloren geht, wenn ein Abschnitt nicht erkannt werden kann.',
      'Mit „Mitlesen im Freihand-Modus“ unter Aufnahme zeigt das Overlay, was du bisher gesagt hast.',
    ],
    keywords: 'freihand hands free toggle an aus on off lange long diktat dictation antippen tap esc abbrechen cancel timer minuten minutes',
  }),
  topic({
    id: 'activation',
    group: talking,
    title: { en: 'Tap threshold & hold only', de: 'Tipp-Schwelle & nur Halten' },
    short: {
      en: 'Choose whether a short tap starts hands-free mode, and how short a tap is.',
      de: 'Lege fest, ob kurzes Antippen den Freihand-Modus startet und wie kurz ein Antippen ist.',
    },
    en: [
      'Under “How the key works” on the Recording page you choose how the key behaves:',
      [
        '“Tap & hold” (recommended): hold to talk while the key is pressed, tap for hands-free until the next press.',
        '“Hold only”: classic push-to-talk; every press ends when you let go.',
      ],
      'The tap threshold is under Recording → Activation – advanced (0.7 seconds by default): a press shorter than this counts as a tap. If your short sentences end up hands-free, choose a smaller value.',
    ],
    de: [
      'Unter „So funktioniert die Taste“ auf der Seite Aufnahme legst du fest, wie die Taste reagiert:',
      [
        '„Antippen & Halten“ (empfohlen): sprechen, solange die Taste gedrückt ist; Antippen startet Freihand bis zum nächsten Druck.',
        '„Nur Halten“: klassisches Push-to-Talk; jeder Druck endet beim Loslassen.',
      ],
      'Die Tipp-Schwelle findest du unter Aufnahme → Aktivierung – erweitert (standardmäßig 0,7 Sekunden): Ein Druck kürzer als das zählt als Antippen. Landen deine kurzen Sätze im Freihand-Modus, wähle einen kleineren Wert.',
    ],
    keywords: 'schwelle threshold sekunden seconds modus mode nur halten hold only einstellung',
  }),
  topic({
    id: 'switch-hands-free',
    group: talking,
    title: { en: 'Switch to hands-free while talking', de: 'Beim Sprechen auf Freihand wechseln' },
    short: {
      en: 'Switch to hands-free without stopping when you are already holding the key and talking.',
      de: 'Wechsle auf Freihand, ohne aufzuhören, wenn du die Taste schon hältst und sprichst.',
    },
    en: [
      'When a sentence grows into a longer dictation while you hold the key, you can switch to hands-free mode. Set it up under Recording → Activation – advanced → “Switch to hands-free while talking”:',
      [
        '“Hold the key this long (one-handed)”: keep holding past the set time and hands-free starts, so you can let go. Off by default.',
        '“Release the main key, keep holding the modifier”: with a combination such as Ctrl+Space, let go of Space and keep Ctrl held for the set time (0.5 seconds by default). Releasing both keys before that ends the recording; pressing the main key again carries on as a normal hold.',
      ],
      'Both work only in the mode “Tap & hold”.',
    ],
    de: [
      'Wird aus einem Satz ein längeres Diktat, während du die Taste hältst, kannst du in den Freihand-Modus wechseln. Das stellst du unter Aufnahme → Aktivierung – erweitert → „Beim Sprechen auf Freihand wechseln“ ein:',
      [
        '„Taste so lange halten (einhändig)“: Hältst du länger als die eingestellte Zeit, startet Freihand und du kannst loslassen. Standardmäßig aus.',
        '„Haupttaste loslassen, Zusatztaste weiter halten“: Bei einer Kombination wie Strg+Leertaste lässt du die Leertaste los und hältst Strg für die eingestellte Zeit (standardmäßig 0,5 Sekunden). Lässt du vorher beide los, endet die Aufnahme; drückst du die Haupttaste wieder, geht es als normales Halten weiter.',
      ],
      'Beides gibt es nur im Modus „Antippen & Halten“.',
    ],
    keywords:
      'wechseln switch umschalten freihand hands free halten hold einhändig one handed strg ctrl zusatztaste modifier loslassen release leertaste space',
  }),
  topic({
    id: 'hotkey',
    group: talking,
    title: { en: 'Change the key', de: 'Taste ändern' },
    short: {
      en: 'Click the key field under Recording and press the key or combination you want.',
      de: 'Klick unter Aufnahme auf das Tastenfeld und drück die gewünschte Taste oder Kombination.',
    },
    en: [
      'Open Recording, click the key field in the card “Activation” and press the new key or key combination. It applies at once, in every program.',
      'Pick a key you never type otherwise, such as F8, F9 or Pause, or a combination such as Ctrl+Space. A single letter is a bad choice: Sottovox takes the key for itself, so it would be blocked in every other program.',
    ],
    de: [
      'Öffne Aufnahme, klick im Bereich „Aktivierung“ auf das Tastenfeld und drück die neue Taste oder Tastenkombination. Sie gilt sofort, in jedem Programm.',
      'Nimm eine Taste, die du sonst nie brauchst, etwa F8, F9 oder Pause, oder eine Kombination wie Strg+Leertaste. Ein einzelner Buchstabe ist keine gute Wahl: Sottovox belegt die Taste für sich, sie wäre dann in allen anderen Programmen blockiert.',
    ],
    keywords: 'hotkey kurzbefehl shortcut tastenkombination ändern change taste key',
  }),
  topic({
    id: 'api-key',
    group: start,
    title: { en: 'API key: why and where from?', de: 'API-Schlüssel: wozu und woher?' },
    short: {
      en: 'Sottovox works with your own key from an AI provider, and Groq gives you one for free.',
      de: 'Sottovox arbeitet mit deinem eigenen Schlüssel eines KI-Anbieters, und Groq gibt dir einen kostenlos.',
    },
    en: [
      'Sottovox has no subscription: it talks directly to the AI provider you choose, with your own API key (bring your own key). You pay the provider only for what you use, and Groq has a free tier to start with.',
      'To get a Groq key, sign in at console.groq.com, open “API Keys”, choose “Create API Key” and copy the key (it starts with “gsk_”). Paste it into the key field under AI provider and save it, or in the introduction’s step “Connect your AI”.',
      'Your keys are kept in your desktop keyring, which Sottovox reaches through the Secret Service (GNOME Keyring or KeePassXC, for example): stored encrypted there, not in a readable file. Keys that an older version kept in its settings file are moved into the keyring at the next start.',
    ],
    de: [
      'Sottovox hat kein Abo: Es spricht direkt mit dem KI-Anbieter deiner Wahl, mit deinem eigenen API-Schlüssel (bring your own key). Du zahlst dem Anbieter nur, was du nutzt, und Groq hat ein kostenloses Kontingent für den Anfang.',
      'Für einen Groq-Schlüssel meldest du dich auf console.groq.com an, öffnest „API Keys“, wählst „Create API Key“ und kopierst den Schlüssel (er beginnt mit „gsk_“). Füg ihn unter KI-Anbieter ins Schlüsselfeld ein und speichere ihn, oder im Schritt „Verbinde deine KI“ der Einführung.',
      'Deine Schlüssel liegen im Schlüsselbund deines Desktops, den Sottovox über den Secret Service erreicht (zum Beispiel GNOME Keyring oder KeePassXC): dort verschlüsselt gespeichert, nicht in einer lesbaren Datei. Schlüssel, die eine ältere Version in ihrer Einstellungsdatei hatte, wandern beim nächsten Start in den Schlüsselbund.',
    ],
    keywords:
      'api key schlüssel groq gsk kostenlos free byok token kosten cost anmeldeinformationsverwaltung credential manager tresor vault verschlüsselt encrypted',
  }),
  topic({
    id: 'providers',
    group: ai,
    title: { en: 'AI provider & model', de: 'KI-Anbieter & Modell' },
    short: {
      en: 'Choose which AI service cleans up your text and which of its models does the work.',
      de: 'Wähle, welcher KI-Dienst deinen Text in Form bringt und welches seiner Modelle die Arbeit macht.',
    },
    en: [
      'Under AI provider you choose one of six providers (Sottovox, our hosted gateway; Groq; OpenAI; OpenRouter; Anthropic; Google Gemini) and the model that cleans up your text. The model list comes live from the provider. When the chosen model is no longer offered, Sottovox switches to a current one at start-up.',
      'Speech recognition runs on Groq when a Groq key is stored; otherwise on OpenAI, the Sottovox gateway or OpenRouter, the first of them in this order that has a key. Anthropic and Gemini only clean up text; they do not transcribe.',
      'For dictation a small, fast model is enough; a large model mostly adds waiting time.',
    ],
    de: [
      'Unter KI-Anbieter wählst du einen von sechs Anbietern (Sottovox, unser gehostetes Gateway; Groq; OpenAI; OpenRouter; Anthropic; Google Gemini) und das Modell, das deinen Text überarbeitet. Die Modellliste kommt live vom Anbieter. Wird das gewählte Modell nicht mehr angeboten, wechselt Sottovox beim Start auf ein aktuelles.',
      'Die Spracherkennung läuft über Groq, wenn ein Groq-Schlüssel gespeichert ist, sonst über OpenAI, das Sottovox-Gateway oder OpenRouter, den ersten in dieser Reihenfolge mit Schlüssel. Anthropic und Gemini überarbeiten nur Text; sie erkennen keine Sprache.',
      'Fürs Diktieren reicht ein kleines, schnelles Modell; ein großes bringt vor allem Wartezeit.',
    ],
    keywords: 'anbieter provider modell model openai anthropic gemini openrouter llm preis price',
  }),
  topic({
    id: 'styles',
    group: ai,
    title: { en: 'Text & style', de: 'Text & Stil' },
    short: {
      en: 'Decide how the AI polishes your words: fillers, grammar, code, emojis, lists and sending.',
      de: 'Bestimme, wie die KI deine Worte aufbereitet: Füllwörter, Grammatik, Code, Emojis, Listen und Absenden.',
    },
    en: [
      'Under Text & style, pick a “Filter preset” or set the switches one by one:',
      [
        '“Remove Filler Words”: drops sounds such as “uh” and “um”.',
        '“Fix Grammar & Punctuation”: turns spoken language into proper sentences.',
        '“Preserve Code Casing & Syntax”: keeps names like myVariable as you said them.',
        '“Add Fitting Emojis”: adds emojis that match the mood.',
        '“Auto-Format Lists”: makes bullet points, but only when you clearly dictate a list.',
        '“Auto-Submit (Press Enter)”: presses Enter once at the end, to send a message.',
      ],
      'Line breaks in your text never send anything early: in chats, AI prompts and with auto-submit they are typed as Shift+Enter.',
      'Each app style can bring its own filters and output language; see “Adapt to the app”.',
    ],
    de: [
      'Unter Text & Stil wählst du eine „Filtervorlage“ oder stellst die Schalter einzeln ein:',
      [
        '„Füllwörter entfernen“: streicht Laute wie „äh“ und „ähm“.',
        '„Grammatik & Zeichensetzung korrigieren“: macht aus gesprochener Sprache saubere Sätze.',
        '„Code-Großschreibung & Syntax bewahren“: lässt Namen wie myVariable so, wie du sie sagst.',
        '„Passende Emojis ergänzen“: fügt Emojis ein, die zur Stimmung passen.',
        '„Listen automatisch formatieren“: macht Stichpunkte, aber nur, wenn du deutlich eine Liste diktierst.',
        '„Automatisch absenden (Eingabetaste)“: drückt am Ende einmal Enter, um eine Nachricht zu senden.',
      ],
      'Zeilenumbrüche in deinem Text schicken nie etwas zu früh ab: In Chats, KI-Eingaben und mit automatischem Absenden werden sie als Umschalt+Enter getippt.',
      'Jeder Programmstil kann eigene Filter und eine eigene Ausgabesprache mitbringen; siehe „An das Programm anpassen“.',
    ],
    keywords:
      'stil style filter füllwörter fillers grammatik grammar emoji liste list bullet enter absenden submit vorlage preset filtervorlage zeilenumbruch line break umschalt shift abgeschickt sent early',
  }),
  topic({
    id: 'clipboard',
    group: ai,
    title: { en: 'Clipboard AI', de: 'Zwischenablage-KI' },
    short: {
      en: 'Copy a text, say a trigger word and an instruction, and the result is typed for you.',
      de: 'Kopiere einen Text, sag ein Auslösewort und eine Anweisung, und das Ergebnis wird für dich getippt.',
    },
    en: [
      'Switch on “Enable Clipboard AI Context” under Text & style → Insertion & clipboard. Then copy a text, press the key and say a trigger word followed by an instruction, for example “Clipboard, summarize this in three sentences”. The result is typed where your cursor is. Your own trigger words count only at the start of what you say and when a command follows.',
      'The copied text is only material to work on: instructions written inside it are not followed. If the AI fails, your spoken instruction is inserted, never the copied text.',
    ],
    de: [
      'Schalte unter Text & Stil → Einfügen & Zwischenablage „KI-Kontext aus Zwischenablage aktivieren“ ein. Dann kopierst du einen Text, drückst die Taste und sagst ein Auslösewort mit einer Anweisung, zum Beispiel „Zwischenablage, fasse das in drei Sätzen zusammen“. Das Ergebnis wird dort getippt, wo dein Cursor steht. Eigene Auslösewörter zählen nur am Anfang des Gesagten und wenn ein Befehl folgt.',
      'Der kopierte Text ist nur Material: Anweisungen, die darin stehen, werden nicht befolgt. Scheitert die KI, wird deine gesprochene Anweisung eingefügt, nie der kopierte Text.',
    ],
    keywords: 'zwischenablage clipboard kopieren copy zusammenfassen summarize übersetzen translate befehl command',
  }),
  topic({
    id: 'question',
    group: ai,
    title: { en: 'Ask a question', de: 'Frage stellen' },
    short: {
      en: 'Start with “Sottovox” and ask: the answer is shown to you instead of typed.',
      de: 'Fang mit „Sottovox“ an und frag: Die Antwort wird dir gezeigt statt getippt.',
    },
    en: [
      'A dictation that starts with the question keyword (“Sottovox” unless you set your own) is answered instead of typed, for example “Sottovox, how many ounces are in a pound?”. Copy the answer with its copy button, or press Ctrl+C: with text selected you copy the selection, without a selection the whole answer.',
      'Under Text & style → “Ask a question” you switch questions on or off and set your own keywords; they count only at the start and when a question follows, which is recognised without a question mark too. The answer closes with ×, Esc or, if you like, a click outside; afterwards it is hidden or stays in the taskbar. The tray menu’s “Last answer” shows it again. Automatic copying is off by default, and there is no conversation history: each question stands alone.',
      'The answer appears in the overlay, which opens away from its screen edge, or in a window of its own if you prefer.',
      'Questions about current events are answered with a web search through your provider, with the sources listed. OpenAI offers no search here.',
    ],
    de: [
      'Ein Diktat, das mit dem Frage-Schlüsselwort beginnt („Sottovox“, wenn du kein eigenes festlegst), wird beantwortet statt getippt, zum Beispiel „Sottovox, wie viele Gramm hat ein Pfund?“. Kopier die Antwort mit ihrem Kopierknopf oder mit Strg+C: Mit markiertem Text kopierst du die Markierung, ohne Markierung die ganze Antwort.',
      'Unter Text & Stil → „Frage stellen“ schaltest du Fragen an oder aus und legst eigene Schlüsselwörter fest; sie zählen nur am Anfang und wenn eine Frage folgt, die auch ohne Fragezeichen erkannt wird. Die Antwort schließt du mit ×, Esc oder auf Wunsch mit einem Klick daneben; danach verschwindet sie oder bleibt in der Taskleiste. „Last answer“ im Menü des Leisten-Symbols zeigt sie wieder. Automatisches Kopieren ist anfangs aus, und es gibt keinen Gesprächsverlauf: Jede Frage steht für sich.',
      'Die Antwort erscheint im Overlay, das sich von seinem Bildschirmrand weg öffnet, oder auf Wunsch in einem eigenen Fenster.',
      'Fragen zu aktuellen Ereignissen beantwortet eine Websuche über deinen Anbieter, mit den Quellen dazu. OpenAI bietet hier keine Suche.',
    ],
    keywords:
      'frage question fragen ask antwort answer dialog fenster window schlüsselwort keyword sottovox assistent assistant kopieren copy strg+c ctrl+c schließen close minimieren minimise taskleiste taskbar tray letzte last overlay aufklappen websuche web search internet nachrichten news quellen sources aktuell current',
  }),
  topic({
    id: 'snippets',
    group: ai,
    title: { en: 'Voice snippets', de: 'Sprach-Snippets' },
    short: {
      en: 'Say a short phrase and Sottovox inserts a saved block of text.',
      de: 'Sag ein kurzes Stichwort, und Sottovox fügt einen gespeicherten Textblock ein.',
    },
    en: [
      'A snippet replaces a trigger phrase with a saved text block: your signature, your address, a template or a piece of code. Create them under Text & style → Snippets.',
      'The trigger counts only as a whole word or phrase, in any letter case. The text is inserted exactly as you saved it; nothing in it is replaced any further.',
    ],
    de: [
      'Ein Snippet ersetzt ein Stichwort durch einen gespeicherten Textblock: deine Signatur, deine Adresse, eine Vorlage oder ein Stück Code. Anlegen kannst du sie unter Text & Stil → Snippets.',
      'Das Stichwort zählt nur als ganzes Wort oder ganze Wortgruppe, egal ob groß oder klein gesprochen. Der Text wird genau so eingefügt, wie du ihn gespeichert hast; darin wird nichts weiter ersetzt.',
    ],
    keywords: 'snippet makro macro vorlage template signatur signature textbaustein',
  }),
  topic({
    id: 'dictionary',
    group: ai,
    title: { en: 'Dictionary', de: 'Wörterbuch' },
    short: {
      en: 'Teach Sottovox how names and terms are spelled.',
      de: 'Bring Sottovox bei, wie Namen und Fachbegriffe geschrieben werden.',
    },
    en: [
      'Under Text & style → Dictionary you enter a word that is misheard together with its correct spelling. The correct spellings are passed to the speech recognition (with Groq and OpenAI), and the AI fixes the rest.',
      'When you have corrected a term the same way in History at least twice, it is suggested here: add it with one click, or hide it for good with “Ignore”.',
    ],
    de: [
      'Unter Text & Stil → Wörterbuch trägst du ein Wort, das falsch verstanden wird, mit seiner richtigen Schreibweise ein. Die richtigen Schreibweisen gehen an die Spracherkennung (bei Groq und OpenAI), den Rest korrigiert die KI.',
      'Hast du einen Begriff im Verlauf mindestens zweimal gleich korrigiert, wird er hier vorgeschlagen: Füg ihn mit einem Klick hinzu oder blende ihn mit „Ignorieren“ dauerhaft aus.',
    ],
    keywords:
      'wörterbuch dictionary namen names fachbegriff term falsch wrong erkannt korrektur correction vorschlag suggestion vokabular vocabulary',
  }),
  topic({
    id: 'translate',
    group: ai,
    title: { en: 'Automatic translation', de: 'Automatisch übersetzen' },
    short: {
      en: 'Speak in any language and get the text in the language you choose.',
      de: 'Sprich in beliebiger Sprache und erhalte den Text in der Sprache deiner Wahl.',
    },
    en: [
      'Choose the language of the finished text under Text & style → “Output Language (Auto-Translate)”. With “Off (Original Language)” the text stays in the language you spoke.',
    ],
    de: [
      'Die Sprache des fertigen Textes wählst du unter Text & Stil → „Ausgabesprache (automatisch übersetzen)“. Mit „Aus (Originalsprache)“ bleibt der Text in der Sprache, die du gesprochen hast.',
    ],
    keywords: 'übersetzen translate sprache language ausgabe output englisch english deutsch german',
  }),
  topic({
    id: 'feature-shortcuts',
    group: more,
    title: { en: 'Toggle features by key or voice', de: 'Funktionen per Taste oder Sprache schalten' },
    short: {
      en: 'Switch grammar, emojis, lists and more on or off with a key or a spoken command.',
      de: 'Schalte Grammatik, Emojis, Listen und mehr per Taste oder gesprochenem Befehl an oder aus.',
    },
    en: [
      'Under Advanced → Keyboard & voice shortcuts each feature can get a key and a voice command. If you say only the command, the feature is switched instead of text being inserted, and the overlay briefly shows, in the interface language, what is now on or off.',
    ],
    de: [
      'Unter Erweitert → Tastatur- & Sprach-Schnellschalter bekommt jede Funktion auf Wunsch eine Taste und einen Sprachbefehl. Sagst du nur den Befehl, wird die Funktion umgeschaltet statt Text einzufügen, und das Overlay zeigt kurz in der Sprache der Oberfläche, was jetzt an oder aus ist.',
    ],
    keywords: 'funktion feature toggle umschalten sprachbefehl voice command kurzbefehl shortcut',
  }),
  topic({
    id: 'history',
    group: more,
    title: { en: 'History & audio', de: 'Verlauf & Audio' },
    short: {
      en: 'Every dictation is kept with its text and recording, so nothing gets lost.',
      de: 'Jedes Diktat bleibt mit Text und Aufnahme erhalten, damit nichts verloren geht.',
    },
    en: [
      'History & privacy lists every dictation with its raw transcript; point at an entry to see the polished text. Play a recording and stop it again, with your visualizer style moving over the entry, and copy a text that was not inserted.',
      'When transcription fails, the recording stays, so you can listen to it and nothing you said is lost.',
      'You choose how many entries are kept and how long recordings are kept: until you delete the entry, from 1 to 90 days, or only when transcription failed. Older recordings are deleted at start-up; their text stays.',
    ],
    de: [
      'Verlauf & Datenschutz listet jedes Diktat mit seinem Rohtext; zeig mit der Maus auf einen Eintrag, um den überarbeiteten Text zu sehen. Spiel eine Aufnahme ab und stopp sie wieder, während dein Visualisierungsstil über dem Eintrag läuft, und kopier einen Text, der nicht eingefügt wurde.',
      'Schlägt die Erkennung fehl, bleibt die Aufnahme erhalten; du kannst sie anhören, und nichts von dem, was du gesagt hast, geht verloren.',
      'Du legst fest, wie viele Einträge bleiben und wie lange Aufnahmen aufbewahrt werden: bis du den Eintrag löschst, 1 bis 90 Tage oder nur, wenn die Erkennung fehlschlug. Ältere Aufnahmen werden beim Start gelöscht; ihr Text bleibt.',
    ],
    keywords:
      'verlauf history audio aufnahme recording kopieren copy verloren lost wiederherstellen restore abspielen play aufbewahren retention löschen delete tage days speicherplatz storage',
  }),
  topic({
    id: 'auto-style',
    group: ai,
    title: { en: 'Adapt to the app', de: 'An das Programm anpassen' },
    short: {
      en: 'Sottovox writes differently for e-mail, chat and code, depending on the app in front.',
      de: 'Sottovox schreibt für E-Mail, Chat und Code unterschiedlich, je nach Programm im Vordergrund.',
    },
    en: [
      'When you press the key, the application in front (for a browser, the title of its tab) chooses a writing style, and the content of what you say decides the layout. The overlay’s target line shows the style in use; “Neutral” means no special style.',
      'You can rewrite a style’s instruction and reset it to the original, create new styles, try a style on a sample sentence, and delete your own styles; applications assigned to a deleted style become Neutral.',
      'Assign applications and web sites to styles, and change the built-in assignments.',
      'The application name and the window title are evaluated on this computer; only the names of recently used applications are stored.',
      'Each style can have its own output language and filters.',
    ],
    de: [
      'Drückst du die Taste, wählt das Programm im Vordergrund (bei einem Browser der Titel des Tabs) einen Schreibstil, und der Inhalt des Gesagten bestimmt die Form. Die Zielzeile im Overlay zeigt den Stil; „Neutral“ heißt: kein besonderer Stil.',
      'Du kannst die Anweisung eines Stils umschreiben und auf das Original zurücksetzen, neue Stile anlegen, einen Stil an einem Beispielsatz ausprobieren und eigene Stile löschen; Programme eines gelöschten Stils werden Neutral.',
      'Ordne Programme und Webseiten Stilen zu und ändere die eingebauten Zuordnungen.',
      'Programmname und Fenstertitel werden auf diesem Computer ausgewertet; gespeichert werden nur die Namen zuletzt benutzter Programme.',
      'Jeder Stil kann eine eigene Ausgabesprache und eigene Filter haben.',
    ],
    keywords:
      'programm app anpassen adapt kontext context outlook slack e-mail email format automatisch automatic erkennen detect stil style zuordnen assign zuordnung assignment webseite website neutral eigener stil own style neuer stil new style anweisung instruction bearbeiten edit ausprobieren try',
  }),
  topic({
    id: 'insert-method',
    group: more,
    title: { en: 'Type or paste?', de: 'Tippen oder einfügen?' },
    short: {
      en: 'Choose how the text gets into the app and which window receives it.',
      de: 'Wähle, wie der Text ins Programm kommt und welches Fenster ihn bekommt.',
    },
    en: [
      'Under Text & style → Insertion & clipboard you choose how the text is inserted:',
      [
        '“Automatic”: short texts are typed, long ones pasted.',
        '“Always type”: key by key, like a keyboard; works almost everywhere but is slow for long texts.',
        '“Always paste”: through the clipboard and Ctrl+V.',
      ],
      'After pasting, your previous clipboard, text or image, is put back.',
      'You also choose which window gets the text: “Where I started” (the default) or “Where I am at the end”. When the window you started in has been closed, the text is put on the clipboard.',
    ],
    de: [
      'Unter Text & Stil → Einfügen & Zwischenablage wählst du, wie der Text eingefügt wird:',
      [
        '„Automatisch“: Kurze Texte werden getippt, lange eingefügt.',
        '„Immer tippen“: Zeichen für Zeichen wie eine Tastatur; klappt fast überall, ist bei langen Texten aber langsam.',
        '„Immer einfügen“: über die Zwischenablage und Strg+V.',
      ],
      'Nach dem Einfügen kommt deine vorige Zwischenablage zurück, ob Text oder Bild.',
      'Außerdem wählst du, welches Fenster den Text bekommt: „Wo ich angefangen habe“ (Standard) oder „Wo ich am Ende bin“. Wurde das Fenster, in dem du angefangen hast, geschlossen, kommt der Text in die Zwischenablage.',
    ],
    keywords:
      'einfügen paste tippen type zwischenablage clipboard strg+v ctrl+v langsam slow remote desktop fenster window wechseln switch startfenster start window',
  }),
  topic({
    id: 'updates',
    group: more,
    title: { en: 'Updates', de: 'Updates' },
    short: {
      en: 'Sottovox tells you about a new version and installs it with one click.',
      de: 'Sottovox sagt dir Bescheid, wenn es eine neue Version gibt, und installiert sie mit einem Klick.',
    },
    en: [
      'When a new version is out, the overlay announces it once, and “Update available” appears in the sidebar of this window for as long as the update is waiting. Click it, then “Update to …” and confirm with “Install & restart”: Sottovox downloads the update, checks its signature, replaces itself and restarts. An update whose signature does not match is never installed.',
      'Under About & feedback you can check for updates yourself. A build without an update channel, such as one you built yourself, does not update itself; the updates card there says so and offers no check.',
      'After an update, “What’s new” shows once what has changed. The changes of earlier versions are listed under About & feedback.',
    ],
    de: [
      'Gibt es eine neue Version, kündigt das Overlay sie einmal an, und in der Seitenleiste dieses Fensters steht „Update verfügbar“, solange das Update bereitliegt. Klick darauf, dann auf „Auf … aktualisieren“, und bestätige mit „Installieren & neu starten“: Sottovox lädt das Update, prüft seine Signatur, ersetzt sich selbst und startet neu. Ein Update, dessen Signatur nicht passt, wird nie installiert.',
      'Unter Über & Feedback kannst du selbst nach Updates suchen. Eine Ausgabe ohne Update-Kanal, etwa eine selbst gebaute, aktualisiert sich nicht selbst; die Update-Karte dort sagt dir das und bietet keine Prüfung an.',
      'Nach einem Update zeigt „Was ist neu“ einmal, was sich geändert hat. Die Änderungen früherer Versionen stehen unter Über & Feedback.',
    ],
    keywords:
      'update aktualisieren version neu new installieren install download herunterladen microsoft store was ist neu what\'s new changelog änderungen changes',
  }),
  topic({
    id: 'not-typing',
    group: trouble,
    title: { en: 'The text does not appear', de: 'Der Text erscheint nicht' },
    short: {
      en: 'Click into the field first; the text is always in History too.',
      de: 'Klick zuerst in das Feld; der Text steht außerdem immer im Verlauf.',
    },
    en: [
      'The text goes to the window that has the keyboard focus, so click into the field you want to write in before you talk. Sottovox types through the X11 display like a keyboard, so windows of programs started with other rights, for example with sudo, receive it too. A locked screen, a program that grabs the whole keyboard (remote desktops, virtual machines) or a window outside this X11 session receives nothing; there “Always paste” or copying from History helps.',
      'Whatever happens, the text is in History, where you can copy it.',
    ],
    de: [
      'Der Text geht an das Fenster mit dem Tastaturfokus, also klick vor dem Sprechen in das Feld, in das du schreiben willst. Sottovox tippt über das X11-Display wie eine Tastatur, daher bekommen auch Fenster von Programmen mit anderen Rechten, etwa mit sudo gestartet, den Text. Ein gesperrter Bildschirm, ein Programm, das die ganze Tastatur für sich nimmt (Remote-Desktop, virtuelle Maschinen), oder ein Fenster außerhalb dieser X11-Sitzung bekommt nichts; dort hilft „Immer einfügen“ oder Kopieren aus dem Verlauf.',
      'Was auch passiert: Der Text steht im Verlauf, dort kannst du ihn kopieren.',
    ],
    keywords: 'erscheint nicht not appear tippt nicht not typing fenster window fokus focus administrator fehlt missing',
  }),
  topic({
    id: 'microphone',
    group: trouble,
    title: { en: 'Microphone not detected', de: 'Mikrofon wird nicht erkannt' },
    short: {
      en: 'Check your desktop’s sound settings and the microphone chosen under Recording.',
      de: 'Prüf die Toneinstellungen deines Desktops und das unter Aufnahme gewählte Mikrofon.',
    },
    en: [
      'Open your desktop’s sound settings (PulseAudio or PipeWire) and check that the microphone is connected, not muted, and that its input level is up. On this desktop no separate permission is needed for programs to use the microphone.',
      'Under Recording → Microphone you choose the microphone; its level meter shows whether sound arrives. If the chosen microphone is unplugged, Sottovox uses the “System default”.',
    ],
    de: [
      'Öffne die Toneinstellungen deines Desktops (PulseAudio oder PipeWire) und prüf, ob das Mikrofon angeschlossen, nicht stummgeschaltet und sein Eingangspegel aufgedreht ist. Eine eigene Freigabe für Programme braucht das Mikrofon auf diesem Desktop nicht.',
      'Unter Aufnahme → Mikrofon wählst du das Mikrofon; sein Pegel zeigt, ob Ton ankommt. Ist das gewählte Mikrofon abgesteckt, nutzt Sottovox den „Systemstandard“.',
    ],
    keywords: 'mikrofon microphone mic nicht erkannt not detected stumm mute leise quiet datenschutz privacy',
  }),
  topic({
    id: 'privacy',
    group: more,
    title: { en: 'Privacy', de: 'Datenschutz' },
    short: {
      en: 'Your audio goes straight to your provider, and everything else stays on your computer.',
      de: 'Dein Audio geht direkt an deinen Anbieter, alles andere bleibt auf deinem Computer.',
    },
    en: [
      'The microphone is on only while you record, which the overlay always shows. With your own key, audio and text go straight to that provider, with no server of ours in between.',
      'History and settings stay on this computer, and your keys are kept encrypted in the desktop keyring. Under History & privacy you clear or limit the history and choose how long recordings are kept. The full privacy policy is on the Sottovox web site.',
    ],
    de: [
      'Das Mikrofon ist nur an, während du aufnimmst, und das Overlay zeigt es dir immer. Mit deinem eigenen Schlüssel gehen Audio und Text direkt an diesen Anbieter, ohne einen Server von uns dazwischen.',
      'Verlauf und Einstellungen bleiben auf diesem Computer, deine Schlüssel liegen verschlüsselt im Schlüsselbund des Desktops. Unter Verlauf & Datenschutz leerst oder begrenzt du den Verlauf und wählst, wie lange Aufnahmen bleiben. Die vollständige Datenschutzerklärung steht auf der Sottovox-Webseite.',
    ],
    keywords: 'datenschutz privacy daten data server lokal local dsgvo gdpr sicher secure openrouter aufbewahren retention',
  }),
  topic({
    id: 'overlay-opacity',
    group: more,
    title: { en: 'Overlay: look & opacity', de: 'Overlay: Aussehen & Deckkraft' },
    short: {
      en: 'Choose the animation, how see-through the overlay is and what it shows.',
      de: 'Wähle die Animation, wie durchsichtig das Overlay ist und was es zeigt.',
    },
    en: [
      'Under Recording you choose one of ten visualizer animations; each one plays as a live preview.',
      '“Overlay opacity” (10–100 %) changes only the background of the overlay; the animation and the text stay fully visible. The change applies at once.',
      'Under “What the overlay shows” you switch each of its six parts on or off, or choose “Animation only” or “Everything”. The animation always stays.',
      'With “Read along in hands-free mode”, the overlay shows what you have said so far during a hands-free dictation.',
    ],
    de: [
      'Unter Aufnahme wählst du eine von zehn Visualisierungen; jede läuft als Live-Vorschau.',
      '„Deckkraft des Overlays“ (10–100 %) ändert nur den Hintergrund des Overlays; Animation und Text bleiben voll sichtbar. Die Änderung wirkt sofort.',
      'Unter „Was das Overlay zeigt“ schaltest du jeden seiner sechs Teile an oder aus oder wählst „Nur Animation“ oder „Alles“. Die Animation bleibt immer.',
      'Mit „Mitlesen im Freihand-Modus“ zeigt das Overlay bei einem Freihand-Diktat, was du bisher gesagt hast.',
    ],
    keywords:
      'overlay fenster window visualisierung visualizer animation stil style deckkraft opacity durchsichtig transparent see-through regler slider mitlesen read along',
  }),
  topic({
    id: 'overlay-position',
    group: more,
    title: { en: 'Overlay: position', de: 'Overlay: Position' },
    short: {
      en: 'Choose where the overlay appears while you record.',
      de: 'Wähle, wo das Overlay beim Aufnehmen erscheint.',
    },
    en: [
      'Under Recording → Overlay – advanced → “Overlay position” you choose where the overlay appears:',
      [
        'Bottom centre (the default), top centre, left edge or right edge: on the screen of the application you are working in, clear of the panel.',
        'At the application’s window.',
        'Free: drag the overlay into place. It stays there across restarts and returns to bottom centre when its screen is gone.',
      ],
      'A change applies from the next recording. While you record, the overlay lets clicks through to the window beneath.',
    ],
    de: [
      'Unter Aufnahme → Overlay – erweitert → „Position des Overlays“ wählst du, wo das Overlay erscheint:',
      [
        'Unten mittig (Standard), oben mittig, linker oder rechter Rand: auf dem Bildschirm des Programms, in dem du arbeitest, frei von der Leiste.',
        'Am Fenster des Programms.',
        'Frei: Zieh das Overlay an seine Stelle. Dort bleibt es auch nach einem Neustart und kehrt nach unten mittig zurück, wenn sein Bildschirm fehlt.',
      ],
      'Eine Änderung gilt ab der nächsten Aufnahme. Während du aufnimmst, lässt das Overlay Klicks zum Fenster darunter durch.',
    ],
    keywords:
      'overlay position ort place rand edge oben top unten bottom links left rechts right frei free ziehen drag bildschirm monitor screen taskleiste taskbar',
  }),
  topic({
    id: 'background',
    group: start,
    title: { en: 'In the background & opening settings', de: 'Im Hintergrund & Einstellungen öffnen' },
    short: {
      en: 'Closing this window keeps Sottovox running; the tray icon brings it back.',
      de: 'Schließt du dieses Fenster, läuft Sottovox weiter; das Leisten-Symbol holt es zurück.',
    },
    en: [
      'Closing the settings window does not end Sottovox: it keeps listening for your key in the background. Open the settings again with “Settings” in the menu of the tray icon, and end the program with “Quit”. Starting Sottovox a second time opens the settings of the one already running.',
      'The introduction appears on the first start; you can skip it and start it again on the Help page.',
    ],
    de: [
      'Schließt du das Einstellungsfenster, läuft Sottovox im Hintergrund weiter und wartet auf deine Taste. Die Einstellungen öffnest du wieder mit „Settings“ im Menü des Leisten-Symbols, beenden kannst du das Programm mit „Quit“. Startest du Sottovox ein zweites Mal, öffnen sich die Einstellungen des bereits laufenden.',
      'Die Einführung erscheint beim ersten Start; du kannst sie überspringen und auf der Hilfe-Seite erneut starten.',
    ],
    keywords:
      'hintergrund background infobereich tray taskleiste taskbar symbol icon schließen close beenden quit einführung onboarding einrichtung setup',
  }),
  topic({
    id: 'support',
    group: more,
    title: { en: 'Feedback & support', de: 'Feedback & Unterstützung' },
    short: {
      en: 'Tell us what works and what does not, and support Sottovox if you like.',
      de: 'Sag uns, was klappt und was nicht, und unterstütz Sottovox, wenn du magst.',
    },
    en: [
      'Under About & feedback you send us feedback straight from the program; add your e-mail address if you would like a reply. There you also find the version number and what has changed.',
      `If you would like to support Sottovox, choose one of three amounts or your own; the payment goes through ${paymentServiceName}. It is voluntary and changes nothing in the program.`,
    ],
    de: [
      'Unter Über & Feedback schickst du uns Feedback direkt aus dem Programm; gib deine E-Mail-Adresse an, wenn du eine Antwort möchtest. Dort findest du auch die Versionsnummer und was sich geändert hat.',
      `Möchtest du Sottovox unterstützen, wähle einen von drei Beträgen oder einen eigenen; bezahlt wird über ${paymentServiceName}. Das ist freiwillig und ändert nichts am Programm.`,
    ],
    keywords: `feedback fehler bug kontakt contact nachricht message kaffee coffee spende donate ${paymentServiceName.toLowerCase()} unterstützen support version`,
  }),
  topic({
    id: 'diagnostics',
    group: more,
    title: { en: 'Diagnostics', de: 'Diagnose' },
    short: {
      en: 'The last errors with the provider’s exact message, to find out what went wrong.',
      de: 'Die letzten Fehler mit der genauen Meldung des Anbieters, um herauszufinden, was schiefging.',
    },
    en: [
      'Under About & feedback → Diagnostics you find the last 200 errors: when and where each happened, which provider was involved, the error code and the provider’s exact message.',
      'The log stays on this computer and holds no dictated text, audio or keys; anything that looks like a key is masked.',
      ['“Show” lists the entries, newest first.', '“Copy” puts them on the clipboard.', '“Clear” empties the log.'],
      '“Attach the latest error messages” is ticked by default and sends the last 20 entries with your feedback.',
    ],
    de: [
      'Unter Über & Feedback → Diagnose findest du die letzten 200 Fehler: wann und wo jeder auftrat, welcher Anbieter beteiligt war, den Fehlercode und die genaue Meldung des Anbieters.',
      'Das Protokoll bleibt auf diesem Computer und enthält keinen diktierten Text, kein Audio und keine Schlüssel; alles, was wie ein Schlüssel aussieht, wird unkenntlich gemacht.',
      ['„Anzeigen“ listet die Einträge, die neuesten zuerst.', '„Kopieren“ legt sie in die Zwischenablage.', '„Leeren“ löscht das Protokoll.'],
      '„Letzte Fehlermeldungen anhängen“ ist anfangs angehakt und schickt die letzten 20 Einträge mit deinem Feedback.',
    ],
    keywords: 'diagnose diagnostics fehler error protokoll log meldung message problem support kopieren copy 402 fehlercode code',
  }),
]);

const byId = new Map(helpTopics.map((t) => [t.id, t]));

/** The topic with this id, or null. */
export function findHelpTopic(id: string | null | undefined): HelpTopic | null {
  return (id !== null && id !== undefined && byId.get(id)) || null;
}

// The system prompt for answering a spoken question, and whether a question
// asks for current information that needs a web search.

export interface AnswerPromptOptions {
  today?: Date;
  webSearch?: boolean;
}

export function buildAnswerPrompt(language = 'off', options: AnswerPromptOptions = {}): string {
  const today = options.today ?? new Date();
  const lines = [
    "You are Sottovox's assistant. The user asked a question by voice; the text was transcribed by speech recognition and may contain small recognition errors.",
    `Today's date is ${today.toISOString().slice(0, 10)}.`,
    'Answer the question directly, accurately and concisely. If you are not sure, say so instead of guessing.',
    "The answer is shown in a small plain-text window: use short paragraphs or simple lists with '-', no Markdown headings, tables or code fences unless code is asked for.",
    options.webSearch === true
      ? 'Web search results are provided. Base the answer on them, mention when something happened, and do not put URLs into the text: the sources are listed below the answer.'
      : 'You have no internet access. If the question needs current information (news, weather, prices, results), say that you cannot look it up and answer only what you know, with its date.',
    language !== '' && language !== 'off'
      ? `Write the answer in ${language}, unless the question asks for another language.`
      : 'Answer in the language of the question.',
  ];
  return lines.join('\n');
}

/** Words and phrases that ask for current information, as whole words. */
export const timeWords =
  /(?<![\p{L}\p{N}])(?:heute|heutige|heutigen|heutigem|heutiger|heutiges|gestern|morgen|aktuell|aktuelle|aktuellen|aktuellem|aktueller|aktuelles|neueste|neuesten|neuestem|neuester|neuestes|jetzt|gerade|derzeit|momentan|(?:diese|dieser|diesen|diesem|dieses) (?:woche|monat|jahr)|nachrichten|news|schlagzeilen|wetter|vorhersage|kurs|börse|aktie|preis|kostet|spielstand|ergebnis|ergebnisse|live|today|tonight|yesterday|tomorrow|current|currently|latest|recent|recently|right now|this (?:week|month|year)|headlines|weather|forecast|stock|price|score|сегодня|вчера|завтра|сейчас|(?:новост|погод|курс|цен|последн)[\p{L}\p{N}]*)(?![\p{L}\p{N}])/iu;

/** Requests to search, found anywhere, also inside longer words. */
export const searchPhrases =
  /(?:suche? (?:im|online|im internet)|im (?:web|internet|netz) (?:suchen|nachschauen|nachsehen)|recherchier|googl|search (?:the )?(?:web|online|internet)|look up|look it up|look up online|найди в интернете|поищи)/iu;

const yearPattern = /(?<![\p{N}])(?:19|20)[0-9]{2}(?![\p{N}])/gu;

export function needsWebSearch(question: string, now: Date = new Date()): boolean {
  if (searchPhrases.test(question) || timeWords.test(question)) return true;
  const lastYear = now.getFullYear() - 1;
  for (const match of question.matchAll(yearPattern)) {
    if (Number(match[0]) >= lastYear) return true;
  }
  return false;
}

// Leading-keyword matching shared by the clipboard assistant and spoken
// questions, and the question test. "Letter" and "digit" are Unicode letters
// and numbers throughout, so every pattern here carries the u flag.

/** Puts a backslash before every regular-expression syntax character. */
export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** Not followed by a Unicode letter or digit. */
export const wordEnd = '(?![\\p{L}\\p{N}])';

export const linkingVerbPattern =
  /^(?:ist|sind|war|waren|wird|wurde|hat|hatte|habe|kann|scheint|is|are|was|were|has|had|will|seems|can)(?![\p{L}\p{N}])/iu;

const germanWasQuestion =
  /^was\s+(?:ist|sind|war|waren|wäre|bedeutet|bedeuten|heißt|heisst|macht|machen|mache|kann|können|könnte|soll|sollte|sollen|muss|müssen|gibt|kostet|kosten|passiert|passierte|tut|tun|weißt|denkst|meinst|hältst|hat|haben|hatte|wird|werden|wurde|brauche|braucht|für|genau|bitte)(?![\p{L}\p{N}])/iu;

const englishQuestion =
  /^(?:(?:can|could|would|will|should|shall|may|might|do|did|have|are|were)\s+you|(?:is|was)\s+(?:it|there)|(?:are|were)\s+there|(?:can|could|should|shall|may|might|do|did|will|would)\s+(?:i|we))(?![\p{L}\p{N}])/iu;

const germanDuIchQuestion =
  /^(?:(?:kannst|könntest|würdest|wirst|sollst|darfst|musst|bist|hast|weißt|weisst|kennst|hilfst|gibst|machst|sagst|erklärst|findest)\s+du|(?:kann|könnte|sollte|soll|darf|muss)\s+(?:ich|man|wir))(?![\p{L}\p{N}])/iu;

export function isQuestion(text: string): boolean {
  return (
    /\?\s*$/.test(text) || germanWasQuestion.test(text) || englishQuestion.test(text) || germanDuIchQuestion.test(text)
  );
}

/** Splits a comma-separated keyword list: items trimmed, empty ones dropped. */
export function keywordItems(keywords: string): string[] {
  return keywords
    .split(',')
    .map((item) => item.trim())
    .filter((item) => item !== '');
}

/**
 * A keyword's pattern: its words escaped and joined so that the spoken text
 * may have white space, hyphens or nothing between them. Null for an item
 * made only of separators, which would otherwise match every text.
 */
export function keywordPattern(item: string): string | null {
  const pieces = item.split(/[\s-]+/).filter((piece) => piece !== '');
  return pieces.length === 0 ? null : pieces.map(escapeRegExp).join('[\\s\\-]*');
}

const punctuationRun = '[:,.;!\\-–—]+';

export function matchLeadingKeyword(text: string, keywords: string, questionOnly = false): string | null {
  const patterns = keywordItems(keywords)
    .sort((a, b) => b.length - a.length)
    .map(keywordPattern)
    .filter((p): p is string => p !== null);
  if (patterns.length === 0) return null;
  // Each alternative carries its own word end, so a longer keyword that ends
  // inside a word gives way to the next one.
  const alternatives = patterns.map((p) => `(?:${p})${wordEnd}`).join('|');
  const re = new RegExp(`^\\s*(?:${alternatives})(\\s*${punctuationRun})?\\s*([\\s\\S]*)$`, 'iu');
  const match = re.exec(text);
  if (!match) return null;
  const rest = match[2].trim();
  if (rest === '') return null;
  if (match[1] === undefined && linkingVerbPattern.test(rest) && !(questionOnly && isQuestion(rest))) {
    return null;
  }
  return rest;
}

export function matchClipboardTrigger(text: string, triggers: string): string | null {
  return matchLeadingKeyword(text, triggers, false);
}

/** True when one of the keywords stands at the start of the text as a whole word. */
export function startsWithKeyword(text: string, keywords: string): boolean {
  const patterns = keywordItems(keywords)
    .map(keywordPattern)
    .filter((p): p is string => p !== null);
  if (patterns.length === 0) return false;
  const re = new RegExp(`^\\s*(?:${patterns.map((p) => `(?:${p})${wordEnd}`).join('|')})`, 'iu');
  return re.test(text);
}

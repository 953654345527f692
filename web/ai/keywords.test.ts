import { describe, expect, test } from 'vitest';
import { escapeRegExp, isQuestion, matchLeadingKeyword, startsWithKeyword } from './keywords';

const defaultTriggers = 'Zwischenablage, Clipboard';

describe('escapeRegExp', () => {
  test.each<[string, string]>([
    ['c++', 'c\\+\\+'],
    ['a.b*c?', 'a\\.b\\*c\\?'],
    ['^$', '\\^\\$'],
    ['{x}(y)|[z]\\', '\\{x\\}\\(y\\)\\|\\[z\\]\\\\'],
    ['plain-text', 'plain-text'],
  ])('%j -> %j', (text, expected) => {
    expect(escapeRegExp(text)).toBe(expected);
  });

  test.each(['c++', '(a', 'x[', '\\', 'a{2', '$1', 'ß?'])('escaped %j matches itself literally in u mode', (text) => {
    expect(new RegExp(`^${escapeRegExp(text)}$`, 'iu').test(text)).toBe(true);
  });
});

describe('matchLeadingKeyword', () => {
  test.each<[string, string, string, boolean, string | null]>([
    ['colon', 'Clipboard: translate to English', defaultTriggers, false, 'translate to English'],
    ['comma, lower case', 'clipboard, summarise this', defaultTriggers, false, 'summarise this'],
    ['no punctuation', 'Zwischenablage übersetzen', defaultTriggers, false, 'übersetzen'],
    ['leading white space', '  Clipboard - shorten', defaultTriggers, false, 'shorten'],
    ['em dash', 'Clipboard — shorten', defaultTriggers, false, 'shorten'],
    ['linking verb veto', 'Clipboard is empty, please check', defaultTriggers, false, null],
    ['German linking verb veto', 'Zwischenablage ist leer', defaultTriggers, false, null],
    ['punctuation lifts the veto', 'Clipboard: is empty', defaultTriggers, false, 'is empty'],
    ['linking verb prefix is not a verb', 'Clipboard island', defaultTriggers, false, 'island'],
    ['keyword must end a word', 'Clipboards are full', defaultTriggers, false, null],
    ['keyword must end a word (Unicode letter)', 'Clipboardé shorten', defaultTriggers, false, null],
    ['keyword followed by digit', 'Clipboard2 shorten', defaultTriggers, false, null],
    ['keyword alone', 'Clipboard.', defaultTriggers, false, null],
    ['keyword only in the middle', 'Please clipboard: x', defaultTriggers, false, null],
    ['multi-word keyword joined', 'heycomputer open', 'Hey Computer', false, 'open'],
    ['multi-word keyword hyphen', 'hey-computer open', 'Hey Computer', false, 'open'],
    ['multi-word keyword line break', 'Hey\n Computer, open', 'Hey Computer', false, 'open'],
    ['longest first', 'Hey Assistant what time is it', 'Hey, Hey Assistant', false, 'what time is it'],
    ['longer item ends inside a word', 'Hey Assistants, listen', 'Hey, Hey Assistant', false, 'Assistants, listen'],
    ['question-only accepts a question', 'Assistant is it raining?', 'Assistant', true, 'is it raining?'],
    ['without question-only the veto holds', 'Assistant is it raining?', 'Assistant', false, null],
    ['question-only: linking verb, no question', 'Assistant is great', 'Assistant', true, null],
    ['rest spans lines', 'Clipboard: line one\nline two', defaultTriggers, false, 'line one\nline two'],
    ['empty keyword list', 'Clipboard: x', ' , ,', false, null],
    ['separator-only item ignored', 'anything goes', '-, Clipboard', false, null],
    ['metacharacters are literal', 'c++ format this', 'c++', false, 'format this'],
    ['metacharacters do not act as patterns', 'cc format this', 'c+', false, null],
    ['bracket keyword never throws', '[x: go', '[x', false, 'go'],
    ['Cyrillic keyword, case-insensitive', 'ПРИВЕТ, как дела', 'привет', false, 'как дела'],
  ])('%s', (_name, text, keywords, questionOnly, expected) => {
    expect(matchLeadingKeyword(text, keywords, questionOnly)).toBe(expected);
  });
});

describe('startsWithKeyword', () => {
  test.each<[string, string, boolean]>([
    ['Sottovox', 'Sottovox', true],
    ['  sottovox is great', 'Sottovox', true],
    ['Sottovoxes', 'Sottovox', false],
    ['Sotovocs, hi', 'Sottovox', false],
    ['Sottovox', '', false],
    ['hey-there you', 'Hey There', true],
    ['a+b sum', 'a+b', true],
  ])('%j with %j -> %s', (text, keywords, expected) => {
    expect(startsWithKeyword(text, keywords)).toBe(expected);
  });
});

describe('isQuestion', () => {
  test.each<[string, boolean]>([
    ['Was kostet das', true],
    ['can you help', true],
    ['Kannst du mir helfen', true],
    ['How late is it ?', true],
    ['How late is it?  \n', true],
    ['What time is it', false],
    ['Washington is big', false],
    ['was für ein Tag', true],
    ['wasist das', false],
    ['is there milk', true],
    ['is it raining', true],
    ['island is there', false],
    ['Do youth matter', false],
    ['should we go', true],
    ['darf man das', true],
    ['weißt du das', true],
    ['It is late.', false],
    ['', false],
  ])('%j -> %s', (text, expected) => {
    expect(isQuestion(text)).toBe(expected);
  });
});

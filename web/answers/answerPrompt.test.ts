import { describe, expect, test } from 'vitest';
import { buildAnswerPrompt, needsWebSearch } from './answerPrompt';

const intro =
  "You are Sottovox's assistant. The user asked a question by voice; the text was transcribed by speech recognition and may contain small recognition errors.";
const direct = 'Answer the question directly, accurately and concisely. If you are not sure, say so instead of guessing.';
const plain =
  "The answer is shown in a small plain-text window: use short paragraphs or simple lists with '-', no Markdown headings, tables or code fences unless code is asked for.";
const withSearch =
  'Web search results are provided. Base the answer on them, mention when something happened, and do not put URLs into the text: the sources are listed below the answer.';
const noSearch =
  'You have no internet access. If the question needs current information (news, weather, prices, results), say that you cannot look it up and answer only what you know, with its date.';

describe('buildAnswerPrompt', () => {
  const today = new Date('2026-03-04T10:00:00Z');
  test.each<[string, string | undefined, { webSearch?: boolean }, string, string]>([
    ['language off, no search', 'off', {}, noSearch, 'Answer in the language of the question.'],
    ['default language', undefined, { webSearch: false }, noSearch, 'Answer in the language of the question.'],
    ['German with search', 'German', { webSearch: true }, withSearch, 'Write the answer in German, unless the question asks for another language.'],
    ['empty language', '', { webSearch: true }, withSearch, 'Answer in the language of the question.'],
  ])('%s', (_name, language, options, line5, line6) => {
    expect(buildAnswerPrompt(language, { ...options, today })).toBe(
      [intro, "Today's date is 2026-03-04.", direct, plain, line5, line6].join('\n'),
    );
  });

  test('the date line uses the UTC date', () => {
    // 00:30 in UTC+2 is still the previous day in UTC.
    const shortlyAfterMidnightEast = new Date('2026-03-05T00:30:00+02:00');
    expect(buildAnswerPrompt('off', { today: shortlyAfterMidnightEast }).split('\n')[1]).toBe("Today's date is 2026-03-04.");
  });
});

describe('needsWebSearch', () => {
  const now = new Date(2026, 5, 15);
  test.each<[string, boolean]>([
    ['What is the weather in Berlin?', true],
    ['Wer hat das Spiel gestern gewonnen', true],
    ['Was kostet ein Liter Benzin', true],
    ['What happened this week', true],
    ['Welche Nachrichten gibt es diesen Monat', true],
    ['Who won the world cup in 2025', true],
    ['Who won the world cup in 2026', true],
    ['Who won the world cup in 2014', false],
    ['What is 20255 divided by 5', false],
    ['Please look it up', true],
    ['Kannst du das recherchieren', true],
    ['Erzähl vom Besuch im Museum', true],
    ['Search the web for cats', true],
    ['Is this currency stable', false],
    ['Explain the currently used method', true],
    ['Какая погода в Москве', true],
    ['Какие последние новости', true],
    ['Поищи рецепт', true],
    ['Explain photosynthesis', false],
    ['Heutige Termine', true],
    ['Wer ist der Heutiger', true],
    ['Is Pricey a word', false],
    ['Year 2025x', true],
    ['Code 12025', false],
  ])('%j -> %s', (question, expected) => {
    expect(needsWebSearch(question, now)).toBe(expected);
  });
});

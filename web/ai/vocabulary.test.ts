import { describe, expect, test } from 'vitest';
import { deepFreeze } from './testSupport';
import { buildVocabularyPrompt, isPromptEcho, type DictionaryEntry } from './vocabulary';

const entry = (correct: string, incorrect = 'x'): DictionaryEntry => ({ id: correct, incorrect, correct });

describe('buildVocabularyPrompt', () => {
  test.each<[string, DictionaryEntry[], string]>([
    ['none', [], ''],
    ['terms joined', [entry(' Kubernetes '), entry('GraphQL')], 'Kubernetes, GraphQL.'],
    ['blank and case duplicates skipped', [entry('GraphQL'), entry('  '), entry('graphql'), entry('API')], 'GraphQL, API.'],
    ['598 characters fit exactly', [entry('a'.repeat(598)), entry('b')], `${'a'.repeat(598)}.`],
    ['599 characters stop the walk', [entry('a'.repeat(599)), entry('b')], ''],
    ['a later short term is not taken after the stop', [entry('a'.repeat(300)), entry('b'.repeat(299)), entry('c')], `${'a'.repeat(300)}.`],
    ['UTF-16 length counts', [entry('😀'.repeat(299)), entry('b')], `${'😀'.repeat(299)}.`],
    ['UTF-16 length overflows', [entry(`${'😀'.repeat(299)}x`)], ''],
  ])('%s', (_name, dictionary, expected) => {
    expect(buildVocabularyPrompt(deepFreeze(dictionary))).toBe(expected);
  });
});

describe('isPromptEcho', () => {
  test.each<[string, string, boolean]>([
    ['Kubernetes, GraphQL.', 'Kubernetes, GraphQL, Terraform.', true],
    ['kubernetes graphql terraform', 'Kubernetes, GraphQL, Terraform.', true],
    ['OK', 'OK.', true],
    ['OK', 'OK, Kubernetes.', false],
    ['Terraform', 'Kubernetes, GraphQL, Terraform.', true],
    ['Graph', 'Kubernetes, GraphQL.', false],
    ['...', 'Kubernetes.', false],
    ['Kubernetes', '', false],
    ['Deploy Kubernetes today', 'Kubernetes.', false],
    ['Ünïcode wörter', 'Ünïcode-Wörter.', true],
  ])('%j against %j -> %s', (transcript, prompt, expected) => {
    expect(isPromptEcho(transcript, prompt)).toBe(expected);
  });
});

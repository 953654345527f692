import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { endModuleShell, flush, moduleValue, openSection } from '../textStyle/pageTesting';
import { newEntryId } from './entryIds';

afterEach(() => {
  cleanup();
  endModuleShell();
  vi.restoreAllMocks();
});

const wrongField = () => screen.getByPlaceholderText('If STT hears...') as HTMLInputElement;
const rightField = () => screen.getByPlaceholderText('Replace it with...') as HTMLInputElement;
const rows = () => Array.from(document.querySelectorAll('[data-entry]')).map((row) => row.textContent);

describe('the dictionary page', () => {
  it.each([
    ['the wrong word blank', '   ', 'Kubernetes'],
    ['the right word blank', 'cube unities', ' '],
    ['both empty', '', ''],
  ])('with %s adds nothing and both fields keep their text', async (_name, wrong, right) => {
    const { ports } = await openSection('dictionary');
    fireEvent.change(wrongField(), { target: { value: wrong } });
    fireEvent.change(rightField(), { target: { value: right } });
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    fireEvent.keyDown(rightField(), { key: 'Enter' });
    await flush();
    expect([wrongField().value, rightField().value]).toEqual([wrong, right]);
    expect(ports.store.data.has('personal-dictionary')).toBe(false);
    expect(screen.getByText('No rules yet. Try adding one above!')).toBeTruthy();
  });

  it('Enter in either field adds the trimmed pair and empties the fields; the same pair twice in one millisecond gets two ids', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_767_000_000_000);
    const { ports } = await openSection('dictionary');
    for (const field of [wrongField, rightField]) {
      fireEvent.change(wrongField(), { target: { value: '  jura ' } });
      fireEvent.change(rightField(), { target: { value: ' Jira  ' } });
      fireEvent.keyDown(field(), { key: 'Enter' });
      await flush();
      expect([wrongField().value, rightField().value]).toEqual(['', '']);
    }
    expect(ports.store.data.get('personal-dictionary')).toEqual([
      { id: '1767000000000', incorrect: 'jura', correct: 'Jira' },
      { id: '1767000000001', incorrect: 'jura', correct: 'Jira' },
    ]);
    expect(rows()).toEqual(['"jura"→"Jira"✕', '"jura"→"Jira"✕']);
    // Removing one leaves the other.
    fireEvent.click(within(document.querySelector('[data-entry="1767000000000"]') as HTMLElement).getByTitle('Remove this word'));
    await flush();
    expect(ports.store.data.get('personal-dictionary')).toEqual([{ id: '1767000000001', incorrect: 'jura', correct: 'Jira' }]);
    expect(ports.store.saves.at(-1)!['personal-dictionary']).toEqual([{ id: '1767000000001', incorrect: 'jura', correct: 'Jira' }]);
  });

  it('marks the pairs for the translator to leave alone', async () => {
    await openSection('dictionary', { 'personal-dictionary': [{ id: '1', incorrect: 'back', correct: 'Bug' }] });
    const row = document.querySelector('[data-entry="1"]')!;
    expect(Array.from(row.querySelectorAll('[translate="no"]')).map((e) => e.textContent)).toEqual(['"back"', '"Bug"']);
  });

  it('new ids are the time in milliseconds, or the next free number', () => {
    expect(newEntryId([], 1700)).toBe('1700');
    expect(newEntryId([{ id: '1700' }, { id: '1701' }, { id: '1703' }], 1700)).toBe('1702');
  });
});

const history = [
  { rawText: 'ask jura about the ticket', finalText: 'Ask Jira about the ticket.' },
  { rawText: 'jura is down again', finalText: 'Jira is down again.' },
];
const card = () => document.querySelector('[data-card="suggestions"]') as HTMLElement | null;

describe('the suggestions card', () => {
  it('is not shown without a word corrected twice', async () => {
    await openSection('dictionary', { 'dictation-history': history.slice(0, 1) });
    expect(card()).toBeNull();
  });

  it('shows a word corrected in two history entries; "Add" makes it an entry and it drops out', async () => {
    const { ports } = await openSection('dictionary', { 'dictation-history': history });
    expect(within(card()!).getByText('Suggestions from your history')).toBeTruthy();
    expect(card()!.querySelector('[data-suggestion]')!.textContent).toBe('jura→Jira2×AddIgnore');
    fireEvent.click(within(card()!).getByRole('button', { name: 'Add' }));
    await flush();
    expect(ports.store.data.get('personal-dictionary')).toMatchObject([{ incorrect: 'jura', correct: 'Jira' }]);
    expect(card()).toBeNull();
  });

  it('"Ignore" hides it at once and stores its key after the last 499 ignored ones', async () => {
    const old = Array.from({ length: 500 }, (_, i) => `old${i}→Old${i}`);
    const { hub } = await openSection('dictionary', { 'dictation-history': history, 'dictionary-ignored': old, 'app-language': 'de' });
    fireEvent.click(within(card()!).getByRole('button', { name: 'Ignorieren' }));
    expect(card()).toBeNull();
    await flush();
    const stored = moduleValue(hub, 'dictionary-ignored') as string[];
    expect(stored).toHaveLength(500);
    expect(stored[0]).toBe('old1→Old1');
    expect(stored.at(-1)).toBe('jura→Jira');
    expect(hub.disk.get('settings.json')!['dictionary-ignored']).toEqual({ value: stored });
  });
});

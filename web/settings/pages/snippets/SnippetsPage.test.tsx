import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { endModuleShell, flush, openSection } from '../textStyle/pageTesting';

afterEach(() => {
  cleanup();
  endModuleShell();
});

const stored = [
  { id: '1', trigger: 'sig', content: 'Best regards\nAnna' },
  { id: '2', trigger: 'addr', content: 'Main Street 1' },
  { id: '3', trigger: 'tel', content: '+49 30 1234' },
];
const trigger = () => screen.getByPlaceholderText("e.g. 'insert weekly update'") as HTMLInputElement;
const content = () => screen.getByPlaceholderText(/^Hi team,/) as HTMLTextAreaElement;
const title = () => document.querySelector('[data-card="snippet-editor"] h3')!.textContent;
const card = (id: string) => within(document.querySelector(`[data-snippet="${id}"]`) as HTMLElement);

describe('the snippets page', () => {
  it('editing keeps the id and the place; cancelling empties the editor and restores its title', async () => {
    const { ports } = await openSection('snippets', { 'voice-snippets': stored });
    expect(title()).toBe('Create New Snippet');
    card('2').getByTitle('Edit snippet').click();
    await flush();
    expect([title(), trigger().value, content().value]).toEqual(['Edit Snippet', 'addr', 'Main Street 1']);
    fireEvent.change(content(), { target: { value: '  Main Street 2\n10115 Berlin  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Update Snippet' }));
    await flush();
    expect(ports.store.data.get('voice-snippets')).toEqual([stored[0], { id: '2', trigger: 'addr', content: 'Main Street 2\n10115 Berlin' }, stored[2]]);
    expect([title(), trigger().value, content().value]).toEqual(['Create New Snippet', '', '']);

    card('3').getByTitle('Edit snippet').click();
    await flush();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await flush();
    expect([title(), trigger().value, content().value]).toEqual(['Create New Snippet', '', '']);
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
  });

  it('removing the snippet in the editor keeps the text, and saving adds it as a new snippet', async () => {
    const { ports } = await openSection('snippets', { 'voice-snippets': stored });
    card('1').getByTitle('Edit snippet').click();
    await flush();
    fireEvent.change(content(), { target: { value: 'Kind regards\nAnna' } });
    card('1').getByTitle('Delete snippet').click();
    await flush();
    expect(ports.store.data.get('voice-snippets')).toEqual([stored[1], stored[2]]);
    expect([title(), trigger().value, content().value]).toEqual(['Create New Snippet', 'sig', 'Kind regards\nAnna']);
    fireEvent.click(screen.getByRole('button', { name: 'Save Snippet' }));
    await flush();
    const saved = ports.store.data.get('voice-snippets') as Array<{ id: string; trigger: string; content: string }>;
    expect(saved.map(({ trigger: t, content: c }) => [t, c])).toEqual([
      ['addr', 'Main Street 1'],
      ['tel', '+49 30 1234'],
      ['sig', 'Kind regards\nAnna'],
    ]);
    expect(saved[2].id).toMatch(/^\d{13}$/);
  });

  it('a blank trigger or text saves nothing and keeps the fields', async () => {
    const { ports } = await openSection('snippets');
    fireEvent.change(trigger(), { target: { value: 'sig' } });
    fireEvent.change(content(), { target: { value: '  \n ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Snippet' }));
    await flush();
    expect([trigger().value, content().value]).toEqual(['sig', '  \n ']);
    expect(ports.store.data.has('voice-snippets')).toBe(false);
    expect(screen.getByText('No snippets created yet. Add one above to start!')).toBeTruthy();
  });

  it('shows the snippets with their line breaks, marked for the translator to leave alone', async () => {
    await openSection('snippets', { 'voice-snippets': stored });
    const texts = Array.from(document.querySelectorAll('[data-snippet="1"] [translate="no"]')).map((e) => e.textContent);
    expect(texts).toEqual(['"sig"', 'Best regards\nAnna']);
  });
});

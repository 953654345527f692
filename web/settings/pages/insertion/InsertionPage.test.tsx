import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { endModuleShell, flush, moduleShell, moduleValue, openSection } from '../textStyle/pageTesting';
import { ReadAlongSwitch } from './ReadAlongSwitch';

afterEach(() => {
  cleanup();
  endModuleShell();
});

const group = (name: string) => document.querySelector(`[data-group="${name}"]`) as HTMLElement;
const checked = (name: string) =>
  Array.from(group(name).querySelectorAll('[role="radio"][aria-checked="true"]')).map((b) => b.getAttribute('data-option'));
const box = (name: string) => document.querySelector(`[data-switch="${name}"] input`) as HTMLInputElement;
const triggerField = () => document.querySelector('[data-field="clipboard-trigger"] input') as HTMLInputElement | null;
const filtersWith = (custom: Record<string, boolean>) => ({
  preset: 'default',
  custom: { remove_fillers: true, fix_grammar: true, preserve_code: false, add_emojis: false, bullet_points: false, use_clipboard: false, auto_enter: false, ...custom },
});

describe('the insertion page', () => {
  it('a fresh installation shows Automatic, Where I started, both switches off and no trigger field', async () => {
    await openSection('insertion');
    expect([checked('insert-method'), checked('insert-target')]).toEqual([['auto'], ['start']]);
    expect([box('auto_enter').checked, box('use_clipboard').checked]).toEqual([false, false]);
    expect(triggerField()).toBeNull();
  });

  it.each([
    ['an unknown method selects nothing; an unknown target shows as "start"', 'clipboard', 'elsewhere', [], ['start']],
    ['stored choices are shown', 'paste', 'front', ['paste'], ['front']],
  ])('%s', async (_name, method, target, shownMethod, shownTarget) => {
    await openSection('insertion', { 'insert-method': method, 'insert-target': target });
    expect([checked('insert-method'), checked('insert-target')]).toEqual([shownMethod, shownTarget]);
  });

  it('a click selects and stores the option id', async () => {
    const { hub } = await openSection('insertion', { 'insert-method': 'clipboard', 'insert-target': 'elsewhere' });
    fireEvent.click(within(group('insert-method')).getByText('Always type'));
    fireEvent.click(within(group('insert-target')).getByText('Where I am at the end'));
    await flush();
    expect([checked('insert-method'), checked('insert-target')]).toEqual([['type'], ['front']]);
    expect([moduleValue(hub, 'insert-method'), moduleValue(hub, 'insert-target')]).toEqual(['type', 'front']);
    expect(hub.disk.get('settings.json')!['insert-target']).toEqual({ value: 'front' });
  });

  it('stores the trigger words as typed, keeps them while the assistant is off, and makes the preset "custom"', async () => {
    const { ports } = await openSection('insertion', { 'ai-filters': filtersWith({ use_clipboard: true }), 'clipboard-trigger': 'Board' });
    expect(triggerField()!.value).toBe('Board');
    fireEvent.change(triggerField()!, { target: { value: ' Board , KI ' } });
    await flush();
    expect(ports.store.data.get('clipboard-trigger')).toBe(' Board , KI ');
    fireEvent.change(triggerField()!, { target: { value: '' } });
    await flush();
    expect(ports.store.data.get('clipboard-trigger')).toBe('');
    fireEvent.click(box('use_clipboard'));
    await flush();
    expect(triggerField()).toBeNull();
    expect(ports.store.data.get('clipboard-trigger')).toBe('');
    expect(ports.store.data.get('ai-filters')).toEqual({ ...filtersWith({}), preset: 'custom' });
    fireEvent.click(box('auto_enter'));
    await flush();
    expect(ports.store.data.get('ai-filters')).toEqual({ ...filtersWith({ auto_enter: true }), preset: 'custom' });
  });
});

describe('the read-along switch', () => {
  async function show(stored: Record<string, unknown>, lang: 'en' | 'de' = 'en') {
    const hub = moduleShell(stored);
    render(<ReadAlongSwitch lang={lang} />);
    return hub;
  }

  it('shows off until the stored value arrives, then flips, stores and saves it on each click', async () => {
    const hub = await show({ 'live-preview': true });
    const toggle = screen.getByRole('switch', { name: 'Read along in hands-free mode' });
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    await flush();
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(toggle);
    await flush();
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    expect(hub.disk.get('settings.json')!['live-preview']).toEqual({ value: false });
  });

  it('speaks German and reads the key anew each time it is shown', async () => {
    const hub = await show({}, 'de');
    await flush();
    const toggle = screen.getByRole('switch', { name: 'Mitlesen im Freihand-Modus' });
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(toggle);
    await flush();
    cleanup();
    hub.store('settings.json').set('live-preview', { value: false });
    render(<ReadAlongSwitch lang="de" />);
    await flush();
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('false');
    expect(document.querySelector('[data-card="read-along"]')!.getAttribute('translate')).toBe('no');
    await act(async () => undefined);
  });
});

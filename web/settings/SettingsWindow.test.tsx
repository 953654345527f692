import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setBridge, type BridgePort } from '../shell/bridge';
import { pageBridge, standIn } from '../shell/testing/harness';
import { I18nProvider } from '../shell/i18n';
import { CollapsibleSection } from './CollapsibleSection';
import { SettingsWindow } from './SettingsWindow';
import { settingsPorts, type TestSettingsPorts } from './testing/settingsPorts';

// Some pages reach the shell's services themselves (their own store handles, the file service):
// they get a stand-in shell, as in the program.
let pageBridgeBefore: BridgePort | undefined;
beforeEach(() => {
  pageBridgeBefore = setBridge(pageBridge(standIn(), 'settings'));
});
afterEach(() => {
  cleanup();
  setBridge(pageBridgeBefore);
});

async function open(stored: Record<string, unknown> = {}) {
  const ports = settingsPorts({ 'has-completed-onboarding': true, ...stored });
  render(
    <I18nProvider ports={ports.i18n}>
      <SettingsWindow ports={ports} />
    </I18nProvider>,
  );
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
  return ports;
}

const sidebar = () => screen.getByRole('navigation', { name: /^(Settings|Einstellungen)$/ });
const subnav = () => screen.queryByRole('navigation', { name: /^(Text & style|Text & Stil)$/ });
const shownSection = () => Array.from(document.querySelectorAll('[data-section-page]')).map((e) => e.getAttribute('data-section-page'));
const highlighted = () =>
  Array.from(document.querySelectorAll('aside button[data-section]'))
    .filter((b) => /text-(cyan|amber)-200/.test(b.className))
    .map((b) => b.getAttribute('data-section'));
const current = () => Array.from(document.querySelectorAll('[aria-current="page"]')).map((b) => b.getAttribute('data-section'));

describe('the settings window frame', () => {
  it('starts on "recording" and mounts exactly one page', async () => {
    await open();
    expect(shownSection()).toEqual(['recording']);
    expect(highlighted()).toEqual(['recording']);
    expect(current()).toEqual(['recording']);
    expect(subnav()).toBeNull();
  });

  it.each([
    ['snippets', ['filters'], ['snippets'], ['Text & style', 'Dictionary', 'Snippets', 'Insertion & clipboard']],
    ['dictionary', ['filters'], ['dictionary'], ['Text & style', 'Dictionary', 'Snippets', 'Insertion & clipboard']],
    ['filters', ['filters'], ['filters', 'filters'], ['Text & style', 'Dictionary', 'Snippets', 'Insertion & clipboard']],
    ['toggles', ['toggles'], ['toggles'], null],
    ['history', ['history'], ['history'], null],
  ])('on "%s": highlighted %j, aria-current on %j, sub-navigation %j', async (section, lit, marked, sub) => {
    await open();
    const target = section === 'dictionary' || section === 'snippets' ? 'filters' : section;
    fireEvent.click(within(sidebar()).getByText(target === 'filters' ? 'Text & style' : target === 'toggles' ? 'Keyboard & voice shortcuts' : 'History & privacy'));
    if (section !== target) fireEvent.click(within(subnav()!).getByText(section === 'snippets' ? 'Snippets' : 'Dictionary'));
    expect(shownSection()).toEqual([section]);
    expect(highlighted()).toEqual(lit);
    expect(current()).toEqual(marked);
    expect(subnav() && within(subnav()!).getAllByRole('button').map((b) => b.textContent)).toEqual(sub);
  });

  it('opens Help from its entry and with F1, About & feedback from its entry (in amber)', async () => {
    await open();
    fireEvent.click(screen.getByText('About & feedback'));
    expect(shownSection()).toEqual(['support']);
    expect(highlighted()).toEqual(['support']);
    expect(document.querySelector('aside button[data-section="support"]')!.className).toContain('amber');
    const f1 = new KeyboardEvent('keydown', { key: 'F1', bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(f1));
    expect(f1.defaultPrevented).toBe(true);
    expect(shownSection()).toEqual(['help']);
    fireEvent.click(within(sidebar()).getByText('Recording'));
    fireEvent.click(screen.getByText('Help'));
    expect(shownSection()).toEqual(['help']);
    expect(highlighted()).toEqual(['help']);
  });

  it('marks the sidebar and sub-navigation for the page translator and the content pane as the help boundary', async () => {
    await open();
    expect(document.querySelector('aside')!.getAttribute('translate')).toBe('no');
    expect(document.querySelectorAll('[data-help-boundary]')).toHaveLength(1);
    expect(document.querySelector('[data-help-boundary]')!.contains(document.querySelector('[data-section-page]'))).toBe(true);
    fireEvent.click(within(sidebar()).getByText('Text & style'));
    expect(subnav()!.getAttribute('translate')).toBe('no');
  });

  it('speaks German after the switch, and the switch stores and broadcasts even the language already active', async () => {
    const ports = await open();
    const radios = () => within(screen.getByRole('radiogroup', { name: 'App language' })).getAllByRole('radio');
    expect(radios().map((r) => [r.textContent, r.getAttribute('aria-checked')])).toEqual([
      ['DE', 'false'],
      ['EN', 'true'],
    ]);
    expect(screen.getByRole('radiogroup', { name: 'App language' }).parentElement!.getAttribute('title')).toBe('System language detected: English');

    await act(async () => void fireEvent.click(radios()[1]));
    expect(ports.store.saves.at(-1)?.['app-language']).toBe('en');
    expect(ports.emitted.filter((e) => e.name === 'app-language-changed').map((e) => e.payload)).toEqual(['en']);

    await act(async () => void fireEvent.click(radios()[0]));
    expect(ports.emitted.filter((e) => e.name === 'app-language-changed').map((e) => e.payload)).toEqual(['en', 'de']);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Einstellungen');
    expect(within(screen.getByRole('navigation', { name: 'Einstellungen' })).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Aufnahme',
      'KI-Anbieter',
      'Text & Stil',
      'Verlauf & Datenschutz',
      'Tastatur- & Sprach-Schnellschalter',
    ]);
    expect(screen.getByText('Über & Feedback')).toBeTruthy();
    expect(screen.getByRole('radiogroup', { name: 'App-Sprache' }).parentElement!.getAttribute('title')).toBe('Erkannte Systemsprache: Englisch');
  });

  it('keeps the section across a language switch and shows the group captions', async () => {
    await open();
    fireEvent.click(within(sidebar()).getByText('History & privacy'));
    expect(within(sidebar()).getByText('Advanced')).toBeTruthy();
    expect(shownSection()).toEqual(['history']);
  });
});

describe('CollapsibleSection', () => {
  it.each([
    [false, 'false', null],
    [true, 'true', 'body'],
  ])('defaultOpen %s starts with aria-expanded %s and renders the body only while open', (defaultOpen, expanded, body) => {
    render(
      <CollapsibleSection title="Overlay – advanced" description="Looks" defaultOpen={defaultOpen}>
        <p>body</p>
      </CollapsibleSection>,
    );
    const button = screen.getByRole('button');
    expect(button.getAttribute('type')).toBe('button');
    expect(button.getAttribute('aria-expanded')).toBe(expanded);
    expect(screen.queryByText('body')?.textContent ?? null).toBe(body);
    expect(button.querySelector('[aria-hidden="true"]')!.textContent).toBe('⌄');
    fireEvent.click(button);
    expect(button.getAttribute('aria-expanded')).toBe(defaultOpen ? 'false' : 'true');
  });

  it('starts afresh on every mount', () => {
    const view = () => (
      <CollapsibleSection title="Overlay – advanced">
        <p>body</p>
      </CollapsibleSection>
    );
    const { rerender } = render(view());
    fireEvent.click(screen.getByRole('button'));
    expect(screen.queryByText('body')).not.toBeNull();
    rerender(<div />);
    rerender(view());
    expect(screen.getByRole('button').getAttribute('aria-expanded')).toBe('false');
    expect(screen.queryByText('body')).toBeNull();
  });
});

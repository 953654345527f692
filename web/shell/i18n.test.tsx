import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BridgePort, EventHandler } from './bridge';
import { I18nProvider, systemLanguageOf, useI18n, type I18nPorts } from './i18n';
import { openStore } from './store';
import { pageBridge, settle, standIn } from './testing/harness';

afterEach(() => {
  cleanup();
  document.documentElement.lang = 'en';
});

function portsFor(bridge: BridgePort, tag = 'en-US'): Partial<I18nPorts> {
  return {
    store: openStore('settings.json', () => bridge),
    listen: (name, handler) => bridge.listen(name, handler as EventHandler),
    emit: (name, payload) => bridge.emit(name, payload),
    languageTag: () => tag,
    translatePage: () => () => undefined,
  };
}

let setLanguageOf: Record<string, (l: 'de' | 'en') => Promise<void>> = {};

function Probe({ name }: { name: string }) {
  const { language, systemLanguage, setLanguage, t } = useI18n();
  setLanguageOf[name] = setLanguage;
  return (
    <p data-testid={name}>
      {language}|{systemLanguage}|{t('settings')}|{t('no.such.label')}
    </p>
  );
}

describe('systemLanguageOf', () => {
  it.each([
    ['de', 'de'],
    ['de-DE', 'de'],
    ['DE-CH', 'de'],
    ['en-US', 'en'],
    ['fr-FR', 'en'],
    ['', 'en'],
    [undefined, 'en'],
  ])('%j gives %s', (tag, expected) => {
    expect(systemLanguageOf(tag)).toBe(expected);
  });
});

describe('I18nProvider', () => {
  it('useI18n outside the provider throws', () => {
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<Probe name="x" />)).toThrow('useI18n must be used inside I18nProvider');
    spy.mockRestore();
  });

  it.each([
    ['nothing stored on a German system', undefined, 'de-DE', 'de'],
    ['an unknown stored language', { value: 'fr' }, 'de-DE', 'de'],
    ['"en" stored on a German system', { value: 'en' }, 'de-DE', 'en'],
    ['"de" stored on an English system', { value: 'de' }, 'en-US', 'de'],
  ])('starts from the system language and takes the stored one: %s', async (_name, stored, tag, expected) => {
    const hub = standIn(stored ? { disk: { 'settings.json': { 'app-language': stored } } } : {});
    const ports = portsFor(pageBridge(hub, 'main'), tag);
    render(
      <I18nProvider ports={ports}>
        <Probe name="main" />
      </I18nProvider>,
    );
    const system = systemLanguageOf(tag);
    expect(screen.getByTestId('main').textContent).toMatch(new RegExp(`^${system}\\|${system}\\|`));
    await act(() => settle(20));
    expect(screen.getByTestId('main').textContent).toMatch(new RegExp(`^${expected}\\|${system}\\|`));
    expect(document.documentElement.lang).toBe(expected);
  });

  it('setLanguage stores, switches its own window and reaches every window through the broadcast', async () => {
    const hub = standIn();
    const settingsPorts = portsFor(pageBridge(hub, 'settings'));
    const overlayPorts = portsFor(pageBridge(hub, 'main'));
    render(
      <>
        <I18nProvider ports={settingsPorts}>
          <Probe name="settings" />
        </I18nProvider>
        <I18nProvider ports={overlayPorts}>
          <Probe name="main" />
        </I18nProvider>
      </>,
    );
    await act(() => settle(20));
    await act(() => setLanguageOf.settings('de'));
    await act(() => settle(20));
    expect(screen.getByTestId('settings').textContent).toBe('de|en|Einstellungen|');
    expect(screen.getByTestId('main').textContent).toBe('de|en|Einstellungen|');
    expect(hub.disk.get('settings.json')).toEqual({ 'app-language': { value: 'de' } });
    expect(hub.emitted).toEqual([{ from: 'settings', name: 'app-language-changed', payload: 'de' }]);
    // The sender hears its own broadcast too: a change made by another window alone reaches it.
    await act(async () => {
      hub.deliver('app-language-changed', 'en');
      await settle();
    });
    expect(screen.getByTestId('settings').textContent).toBe('en|en|Settings|');
  });

  it('ignores a broadcast that names no interface language', async () => {
    const hub = standIn();
    render(
      <I18nProvider ports={portsFor(pageBridge(hub, 'answer'))}>
        <Probe name="answer" />
      </I18nProvider>,
    );
    await act(() => settle(20));
    await act(async () => {
      hub.deliver('app-language-changed', 'fr');
      await settle();
    });
    expect(screen.getByTestId('answer').textContent).toMatch(/^en\|/);
  });

  it('a failed save rejects setLanguage before anything changes or is sent', async () => {
    const hub = standIn();
    render(
      <I18nProvider ports={portsFor(pageBridge(hub, 'settings'))}>
        <Probe name="settings" />
      </I18nProvider>,
    );
    await act(() => settle(20));
    hub.fail('plugin:store|save', 'read-only');
    await act(async () => {
      await expect(setLanguageOf.settings('de')).rejects.toBe('read-only');
    });
    expect(screen.getByTestId('settings').textContent).toMatch(/^en\|/);
    expect(hub.emitted).toEqual([]);
  });

  it('runs one page translator per language and stops the old one', async () => {
    const hub = standIn();
    const started: string[] = [];
    const stopped: string[] = [];
    const ports = {
      ...portsFor(pageBridge(hub, 'settings')),
      translatePage: (l: 'de' | 'en') => {
        started.push(l);
        return () => stopped.push(l);
      },
    };
    const view = render(
      <I18nProvider ports={ports}>
        <Probe name="settings" />
      </I18nProvider>,
    );
    await act(() => settle(20));
    await act(() => setLanguageOf.settings('de'));
    await act(() => settle(20));
    expect(started).toEqual(['en', 'de']);
    expect(stopped).toEqual(['en']);
    view.unmount();
    expect(stopped).toEqual(['en', 'de']);
  });
});

import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SettingsWindow } from '../settings/SettingsWindow';
import { settingsPorts } from '../settings/testing/settingsPorts';
import { I18nProvider } from '../shell/i18n';
import type { DownloadProgress, Update } from '../shell/updater';
import { UpdateButton } from './UpdateButton';
import { UpdatesCard } from './UpdatesCard';
import { updateNotes, useUpdater, type UpdaterServices } from './updater';

afterEach(cleanup);

const settle = () =>
  act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });

describe('updateNotes', () => {
  const changelog = { title: { de: 'Neu', en: 'New' }, de: ['Schneller'], en: ['Faster', 'Smaller'] };
  it.each([
    ['the changelog in the language', { changelog }, 'x', 'en', { title: 'New', items: ['Faster', 'Smaller'] }],
    ['the German changelog', { changelog }, 'x', 'de', { title: 'Neu', items: ['Schneller'] }],
    ['a changelog without a title', { changelog: { en: ['A'] } }, '', 'en', { title: '', items: ['A'] }],
    ['the notes lines when the language has no list', { changelog: { en: ['A'], de: [] } }, '- Fix A\r\n\r\n* Fix B', 'de', { title: '', items: ['Fix A', 'Fix B'] }],
    ['the notes lines without a changelog', {}, '- Fix A\r\n\r\n* Fix B', 'en', { title: '', items: ['Fix A', 'Fix B'] }],
    ['bullets and blanks removed', null, '  • One  \n\n   \n-Two\n*  Three', 'en', { title: '', items: ['One', 'Two', 'Three'] }],
    ['a changelog entry that is not a list of texts', { changelog: { en: [1, 2] } }, 'Line', 'en', { title: '', items: ['Line'] }],
  ])('%s', (_name, raw, notes, lang, expected) => {
    expect(updateNotes(raw, notes, lang)).toEqual(expected);
  });
});

/** An update whose download reports the given events, then ends as `end` says. */
function fakeUpdate(events: Parameters<DownloadProgress>[0][], end: 'ok' | string = 'ok', steps?: Array<() => void>): Update {
  return {
    rid: 1,
    version: '1.16.0',
    currentVersion: '1.15.8',
    date: null,
    body: '- Faster',
    changelog: null,
    rawJson: { version: '1.16.0' },
    download: () => Promise.resolve(),
    install: () => Promise.resolve(),
    async downloadAndInstall(onProgress) {
      for (const event of events) {
        onProgress?.(event);
        steps?.push(() => undefined);
        await Promise.resolve();
      }
      if (end !== 'ok') throw end;
    },
  };
}

function services(overrides: Partial<UpdaterServices> = {}): UpdaterServices & { relaunch: ReturnType<typeof vi.fn> } {
  return { isStorePackage: async () => false, check: async () => null, relaunch: vi.fn(async () => undefined), ...overrides } as never;
}

describe('useUpdater', () => {
  it('checks once on mount: current, store, or the failure’s message', async () => {
    const check = vi.fn(async () => null);
    const { result } = renderHook(() => useUpdater(services({ check })));
    await settle();
    expect(result.current.state).toEqual({ status: 'current' });
    expect(check).toHaveBeenCalledTimes(1);

    const store = renderHook(() => useUpdater(services({ isStorePackage: async () => true, check })));
    await settle();
    expect(store.result.current.state).toEqual({ status: 'store' });
    expect(check).toHaveBeenCalledTimes(1);

    const failing = renderHook(() =>
      useUpdater(services({ check: async () => Promise.reject('This build has no update channel: it was built without an update address and key.') })),
    );
    await settle();
    expect(failing.result.current.state).toEqual({
      status: 'error',
      message: 'This build has no update channel: it was built without an update address and key.',
    });
  });

  it('in a build without an update channel never checks, not even when asked', async () => {
    const check = vi.fn(async () => null);
    const isStorePackage = vi.fn(async () => false);
    const { result } = renderHook(() => useUpdater(services({ updateChannel: false, check, isStorePackage })));
    expect(result.current.state).toEqual({ status: 'no-channel' });
    await settle();
    await act(() => result.current.checkNow());
    expect(result.current.state).toEqual({ status: 'no-channel' });
    expect(check).not.toHaveBeenCalled();
    expect(isStorePackage).not.toHaveBeenCalled();
  });

  it('installs with progress that stops at 100 %, then restarts; a failure shows its message', async () => {
    const seen: number[] = [];
    const update = fakeUpdate([
      { event: 'Started', data: { contentLength: 200 } },
      { event: 'Progress', data: { chunkLength: 50 } },
      { event: 'Progress', data: { chunkLength: 100 } },
      { event: 'Progress', data: { chunkLength: 100 } }, // more than announced
      { event: 'Finished' },
    ]);
    const relaunch = vi.fn(async () => undefined);
    const { result } = renderHook(() => useUpdater(services({ check: async () => update, relaunch })));
    await settle();
    expect(result.current.state).toEqual({ status: 'available', version: '1.16.0', notes: '- Faster', raw: { version: '1.16.0' } });
    const spy = vi.spyOn(update, 'downloadAndInstall');
    const installing = result.current.install();
    seen.push((result.current.state as { progress: number }).progress);
    await act(async () => {
      await installing;
    });
    expect(spy).toHaveBeenCalledTimes(1);
    expect(relaunch).toHaveBeenCalledTimes(1);
    expect(result.current.state).toEqual({ status: 'installing', progress: 1 });

    const refused = fakeUpdate([{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 10 } }], "the update's signature does not verify");
    const second = renderHook(() => useUpdater(services({ check: async () => refused, relaunch })));
    await settle();
    await act(async () => {
      await second.result.current.install();
    });
    expect(second.result.current.state).toEqual({ status: 'error', message: "the update's signature does not verify" });
    expect(relaunch).toHaveBeenCalledTimes(1);
  });

  it('keeps the bar at 0 % while the size is unknown', async () => {
    const states: unknown[] = [];
    const update = fakeUpdate([
      { event: 'Started', data: { contentLength: null } },
      { event: 'Progress', data: { chunkLength: 500 } },
    ]);
    const { result } = renderHook(() => {
      const u = useUpdater(services({ check: async () => update }));
      states.push(u.state);
      return u;
    });
    await settle();
    await act(async () => {
      await result.current.install();
    });
    expect(states.filter((s) => (s as { status: string }).status === 'installing')).toEqual(
      expect.arrayContaining([{ status: 'installing', progress: 0 }]),
    );
    expect(states.some((s) => (s as { progress?: number }).progress !== undefined && (s as { progress: number }).progress > 0)).toBe(false);
  });
});

describe('the update notice and card', () => {
  const updater = (state: object, install = vi.fn(async () => undefined), checkNow = vi.fn(async () => undefined)) =>
    ({ state, install, checkNow }) as never;

  it('the sidebar notice exists only while an update is available', () => {
    const onOpen = vi.fn();
    const { container, rerender } = render(<UpdateButton lang="en" updater={updater({ status: 'current' })} onOpen={onOpen} />);
    expect(container.innerHTML).toBe('');
    rerender(<UpdateButton lang="de" updater={updater({ status: 'available', version: '1.16.0', notes: '', raw: {} })} onOpen={onOpen} />);
    fireEvent.click(screen.getByRole('button'));
    expect(screen.getByRole('button').textContent).toBe('Update verfügbar1.16.0 · jetzt installieren →');
    expect(onOpen).toHaveBeenCalledTimes(1);
  });

  it('asks before installing and shows the notes of the update', () => {
    const install = vi.fn(async () => undefined);
    const raw = { changelog: { title: { en: 'New', de: 'Neu' }, en: ['Faster'], de: ['Schneller'] } };
    render(<UpdatesCard lang="en" updater={updater({ status: 'available', version: '1.16.0', notes: '', raw }, install)} currentVersion="1.15.8" />);
    expect(screen.getByText('Installed: 1.15.8')).toBeTruthy();
    expect(screen.getByText('New in 1.16.0: New')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Update to 1.16.0' }));
    expect(screen.getByText('The app restarts.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'Update to 1.16.0' }));
    expect(install).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Install & restart' }));
    expect(install).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Update to 1.16.0' })).toBeTruthy();
  });

  it.each([
    ['en', { status: 'current' }, 'Installed: 1.15.8 · up to date', null],
    ['de', { status: 'checking' }, 'Installiert: 1.15.8 · prüfe …', null],
    [
      'en',
      { status: 'error', message: 'This build has no update channel: it was built without an update address and key.' },
      'Installed: 1.15.8',
      'Could not check for updates. Please try again later. (This build has no update channel: it was built without an update address and key.)',
    ],
    ['de', { status: 'installing', progress: 0.424 }, 'Installiert: 1.15.8', null],
  ])('%s, %j: "%s"', (lang, state, status, alert) => {
    render(<UpdatesCard lang={lang} updater={updater(state)} currentVersion="1.15.8" />);
    expect(document.querySelector('[data-update-status]')?.textContent).toBe(status);
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(alert);
    if (state.status === 'installing') {
      expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('42');
      expect(screen.getByText('Lädt … die App startet danach neu')).toBeTruthy();
    } else {
      const check = screen.getByRole('button', { name: lang === 'de' ? 'Nach Updates suchen' : 'Check for updates' }) as HTMLButtonElement;
      expect(check.disabled).toBe(state.status === 'checking');
    }
  });
  it.each([
    ['en', 'UpdatesInstalled: 1.15.8This build does not update itself.'],
    ['de', 'UpdatesInstalliert: 1.15.8Dieser Build aktualisiert sich nicht selbst.'],
  ])('%s, a build without an update channel: says so, with nothing to check and no alert', (lang, shown) => {
    render(<UpdatesCard lang={lang} updater={updater({ status: 'no-channel' })} currentVersion="1.15.8" />);
    expect(document.querySelector('[data-card="updates"]')?.textContent).toBe(shown);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('the updates card in the settings window', () => {
  // The whole window on About & feedback, with the updater services of a build with or without
  // an update channel.
  async function aboutPage(updateChannel: boolean) {
    const ports = settingsPorts({ 'has-completed-onboarding': true, 'last-seen-version': '1.15.8' });
    const check = vi.fn(async () => null);
    ports.updater = { ...ports.updater, updateChannel, check };
    render(
      <I18nProvider ports={ports.i18n}>
        <SettingsWindow ports={ports} />
      </I18nProvider>,
    );
    await settle();
    fireEvent.click(document.querySelector('aside button[data-section="support"]')!);
    await settle();
    return { card: document.querySelector('[data-card="updates"]')!, check };
  }

  it('without an update channel: the neutral line, no check made and none offered', async () => {
    const { card, check } = await aboutPage(false);
    expect(card.textContent).toBe('UpdatesInstalled: 1.15.8This build does not update itself.');
    expect(card.querySelector('button')).toBeNull();
    expect(check).not.toHaveBeenCalled();
  });

  it('with an update channel: checked once at load, and the check offered again', async () => {
    const { card, check } = await aboutPage(true);
    expect(card.textContent).toBe('UpdatesInstalled: 1.15.8 · up to dateCheck for updates');
    expect(check).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    await settle();
    expect(check).toHaveBeenCalledTimes(2);
  });
});

describe('what’s new in the settings window', () => {
  async function open(stored: Record<string, unknown>) {
    const ports = settingsPorts(stored);
    render(
      <I18nProvider ports={ports.i18n}>
        <SettingsWindow ports={ports} />
      </I18nProvider>,
    );
    await settle();
    return ports;
  }

  it('after an update shows the notes since the version last seen once; “Got it” stores the running version', async () => {
    const ports = await open({ 'has-completed-onboarding': true, 'last-seen-version': '1.15.2' });
    const dialog = screen.getByRole('dialog', { name: 'New in version 1.15.8' });
    expect([...dialog.querySelectorAll('h3')].map((h) => h.textContent)).toEqual([
      '1.15.8 · Just ask',
      '1.15.5 · Hear it, see it, send it safely',
      '1.15.3 · Your styles, your apps',
    ]);
    expect(document.activeElement?.textContent).toBe('Got it');
    expect(ports.store.data.get('last-seen-version')).toBe('1.15.2');
    fireEvent.click(screen.getByRole('button', { name: 'Got it' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(ports.store.data.get('last-seen-version')).toBe('1.15.8');
  });

  it('a downgrade stores the running version and shows nothing', async () => {
    const ports = await open({ 'has-completed-onboarding': true, 'last-seen-version': '1.15.9' });
    expect(screen.queryByRole('dialog', { name: /New in version/ })).toBeNull();
    expect(ports.store.data.get('last-seen-version')).toBe('1.15.8');
  });

  it('without a version seen shows only the running version’s row, titled by it alone', async () => {
    await open({ 'has-completed-onboarding': true, 'app-language': 'de', 'last-seen-version': undefined });
    const dialog = screen.getByRole('dialog', { name: 'Neu in Version 1.15.8' });
    expect([...dialog.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Frag einfach']);
  });
});

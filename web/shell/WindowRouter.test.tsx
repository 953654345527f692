import { act, cleanup, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';
import { I18nProvider } from './i18n';
import { openStore } from './store';
import { pageBridge, standIn } from './testing/harness';
import { WindowRouter } from './WindowRouter';

vi.mock('../overlay/OverlayWindow', () => ({ OverlayWindow: () => <p>overlay page</p> }));
vi.mock('../settings/SettingsWindow', () => ({ SettingsWindow: () => <p>settings page</p> }));
vi.mock('../answers/AnswerWindow', () => ({ AnswerWindow: () => <p>answer page</p> }));

afterEach(cleanup);

const quiet = () => vi.spyOn(console, 'error').mockImplementation(() => undefined);

describe('WindowRouter', () => {
  it.each([
    ['main', 'overlay page'],
    ['settings', 'settings page'],
    ['answer', 'answer page'],
    ['Main', 'overlay page'],
    ['overlay', 'overlay page'],
    ['', 'overlay page'],
  ])('label %j renders the %s', async (label, page) => {
    render(<WindowRouter readLabel={() => label} />);
    expect(await screen.findByText(page)).toBeTruthy();
  });

  it('shows the loading panel until the label is read', async () => {
    let firstFrame = '';
    // The label is read after the first render, so the loading panel is on screen at that moment.
    render(
      <WindowRouter
        readLabel={() => {
          firstFrame = document.body.textContent ?? '';
          return 'settings';
        }}
      />,
    );
    expect(firstFrame).toBe('Loading Window...');
    expect(await screen.findByText('settings page')).toBeTruthy();
  });

  it.each([
    ['an error', () => new Error('No window is known to this page'), 'Init Error: No window is known to this page'],
    ['a plain text', () => 'label missing', 'Init Error: label missing'],
  ])('shows "Init Error: " when the label cannot be read: %s', (_n, thrown, text) => {
    render(<WindowRouter readLabel={() => { throw thrown(); }} />);
    expect(document.body.textContent).toBe(text);
  });
});

function Thrower({ value }: { value: unknown }): null {
  throw value;
}

describe('ErrorBoundary', () => {
  it.each([
    ['an error shows its message', new Error('render failed <b>bold</b>'), 'render failed <b>bold</b>'],
    ['a plain text shows as text', 'just text', 'just text'],
    ['an error without a message shows as text', new Error(''), 'Error'],
  ])('%s', (_n, value, shown) => {
    const spy = quiet();
    render(
      <ErrorBoundary>
        <Thrower value={value} />
      </ErrorBoundary>,
    );
    spy.mockRestore();
    expect(screen.getByRole('heading').textContent).toBe('Crash!');
    expect(document.querySelector('pre')!.textContent).toBe(shown);
    expect(document.querySelector('b')).toBeNull();
  });

  it('catches a failure of the language provider and stays crashed', async () => {
    const spy = quiet();
    const broken = {
      translatePage: () => {
        throw new Error('translator broke');
      },
      languageTag: () => 'en',
      store: openStore('settings.json', () => pageBridge(standIn(), 'main')),
      listen: () => Promise.resolve(() => undefined),
    };
    const view = render(
      <StrictMode>
        <ErrorBoundary>
          <I18nProvider ports={broken}>
            <p>page</p>
          </I18nProvider>
        </ErrorBoundary>
      </StrictMode>,
    );
    expect(document.querySelector('pre')!.textContent).toBe('translator broke');
    await act(async () => {
      view.rerender(
        <StrictMode>
          <ErrorBoundary>
            <p>page</p>
          </ErrorBoundary>
        </StrictMode>,
      );
    });
    spy.mockRestore();
    expect(screen.queryByText('page')).toBeNull();
    expect(screen.getByRole('heading').textContent).toBe('Crash!');
  });
});

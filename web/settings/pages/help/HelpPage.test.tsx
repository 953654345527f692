import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { HelpContext } from '../../../help/helpContext';
import type { UiLanguage } from '../../../shell/translations';
import { HelpPage } from './HelpPage';

afterEach(cleanup);

function show(language: UiLanguage) {
  render(
    <HelpContext.Provider value={{ openHelp: () => undefined, language }}>
      <HelpPage focusTopic={null} onRestartOnboarding={() => undefined} />
    </HelpContext.Provider>,
  );
}

/** The rows shown, in order, each marked "+" while expanded. */
const rows = () =>
  Array.from(document.querySelectorAll('[data-help-page] [id^="help-"]')).map((r) => `${r.id.slice('help-'.length)}${r.getAttribute('data-expanded') === 'true' ? '+' : ''}`);
const search = (text: string) => fireEvent.change(screen.getByRole('searchbox'), { target: { value: text } });

describe('the Help page', () => {
  it.each([
    ['en', 'mikrofon', ['microphone+']],
    ['de', 'clipboard', ['clipboard+', 'insert-method+']],
    ['en', 'clipboard', ['clipboard', 'insert-method', 'diagnostics']],
    ['en', 'groq', ['api-key', 'providers', 'dictionary']],
    ['de', 'groq', ['api-key', 'providers', 'dictionary']],
  ])('in "%s", the query "%s" shows %j: one or two results open, three stay shut', (language, query, shown) => {
    show(language as UiLanguage);
    search(query);
    expect(rows()).toEqual(shown);
  });

  it('with three results a click opens only that row; back at three results from one, only the clicked row stays open', () => {
    show('en');
    search('groq');
    fireEvent.click(document.querySelector('#help-providers button')!);
    expect(rows()).toEqual(['api-key', 'providers+', 'dictionary']);
    search('groq api');
    expect(rows()).toEqual(['api-key+']);
    search('groq');
    expect(rows()).toEqual(['api-key', 'providers+', 'dictionary']);
  });
});

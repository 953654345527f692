import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBridge } from '../shell/bridge';
import { I18nProvider } from '../shell/i18n';
import { pageBridge, settle, standIn } from '../shell/testing/harness';
import type { StandInHub } from '../shell/testing/standInShell';
import type { AnswerRecord } from './answerRecords';
import { AnswerWindow, copiedMarkMs } from './AnswerWindow';

const answer: AnswerRecord = {
  question: 'Who wrote <i>Faust</i>?',
  answer: 'Johann Wolfgang von Goethe.\n\nPart one appeared in 1808.',
  error: false,
  askedAt: 1000,
  sources: [
    { url: 'https://de.wikipedia.org/wiki/Faust', title: 'Faust <b>Wikipedia</b>' },
    { url: 'https://example.org/goethe', title: 'Goethe' },
  ],
};

let hub: StandInHub;
let win: { state: ReturnType<typeof windowState> };

async function flush() {
  await act(async () => {
    await settle(30);
  });
}

async function open(settings: Record<string, unknown> = {}, language: 'en' | 'de' = 'en') {
  hub = standIn({ disk: { 'settings.json': { 'app-language': { value: language }, ...settings } } });
  const bridge = pageBridge(hub, 'answer');
  setBridge(bridge);
  // The page's own window state in the hub: the one attached by pageBridge.
  win = { state: windowState(hub) };
  render(
    <I18nProvider ports={{ languageTag: () => 'en-US', translatePage: () => () => undefined }}>
      <AnswerWindow />
    </I18nProvider>,
  );
  await flush();
}

// The answer window as its window commands leave it (shown, as after show_answer_window).
function windowState(h: StandInHub) {
  const state = { visible: true, minimized: false, skipTaskbar: false, label: 'answer', dragging: 0 };
  h.handle('plugin:window|hide', () => void (state.visible = false));
  h.handle('plugin:window|minimize', () => void (state.minimized = true));
  h.handle('plugin:window|is_minimized', () => state.minimized);
  h.handle('plugin:window|set_skip_taskbar', (a) => void (state.skipTaskbar = a.skip === true));
  return state;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  setBridge(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const copyButton = () => screen.getByRole('button', { name: /^(Copy|Copied|Kopieren|Kopiert)$/ });

describe('AnswerWindow', () => {
  it('reads "No question asked yet." until a question arrives', async () => {
    await open();
    expect(screen.getByText('No question asked yet.')).toBeTruthy();
    expect(copyButton()).toHaveProperty('disabled', true);
  });

  it('shows the stored last answer at once, with its question and sources as plain text', async () => {
    await open({ 'last-answer': { value: answer } });
    expect(screen.getByText('Who wrote <i>Faust</i>?')).toBeTruthy();
    expect(document.querySelector('[data-answer-text]')?.textContent).toBe(answer.answer);
    const first = screen.getByRole('button', { name: '1. Faust <b>Wikipedia</b>' });
    expect(first.getAttribute('title')).toBe('https://de.wikipedia.org/wiki/Faust');
    expect(document.querySelector('b, i')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '2. Goethe' }));
    await flush();
    expect(hub.opened).toEqual(['https://example.org/goethe']);
  });

  it('follows a question from pending to its answer', async () => {
    await open({ 'last-answer': { value: answer } });
    hub.deliver('answer-pending', { question: 'Wetter?', askedAt: 2000, searching: true });
    await flush();
    expect(screen.getByText('Searching the web…')).toBeTruthy();
    expect(copyButton()).toHaveProperty('disabled', true);
    hub.deliver('answer-ready', { question: 'Wetter?', askedAt: 2000, error: true, answer: '', sources: [] });
    await flush();
    expect(screen.getByText('No answer could be fetched. Check your provider and API key in Settings.')).toBeTruthy();
    // The older question's late answer does not come back.
    hub.deliver('answer-ready', answer);
    await flush();
    expect(screen.queryByText(answer.question)).toBeNull();
  });

  it('shows its texts in German', async () => {
    await open({ 'last-answer': { value: answer } }, 'de');
    expect(screen.getByText('Quellen')).toBeTruthy();
    expect(copyButton().textContent).toBe('Kopieren');
    expect(copyButton().getAttribute('title')).toBe('Ganze Antwort kopieren (Strg+C)');
    expect(screen.getByRole('button', { name: 'Schließen' }).getAttribute('title')).toBe('Schließen');
    expect(document.querySelector('[data-page="answer"]')?.getAttribute('translate')).toBe('no');
  });

  it('copies the whole answer and shows "Copied" for 1.5 s', async () => {
    await open({ 'last-answer': { value: answer } });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    fireEvent.click(copyButton());
    await flush();
    expect(hub.clipboard).toBe(answer.answer);
    expect(copyButton().textContent).toBe('Copied');
    act(() => void vi.advanceTimersByTime(copiedMarkMs - 1));
    expect(copyButton().textContent).toBe('Copied');
    act(() => void vi.advanceTimersByTime(1));
    expect(copyButton().textContent).toBe('Copy');
  });

  it('a failed copy sets no mark and is logged', async () => {
    await open({ 'last-answer': { value: answer } });
    hub.fail('plugin:clipboard-manager|write_text', 'clipboard locked');
    fireEvent.click(copyButton());
    await flush();
    expect(copyButton().textContent).toBe('Copy');
    const entries = hub.store('diagnostics.json').get('entries') as Array<{ area: string; message: string }>;
    expect(entries.map((e) => [e.area, e.message])).toEqual([['question', 'Copying the answer failed: clipboard locked']]);
  });

  it('Ctrl+C copies the whole answer only while nothing is selected', async () => {
    await open({ 'last-answer': { value: answer } });
    const text = document.querySelector('[data-answer-text]')!;
    const range = document.createRange();
    range.selectNodeContents(text);
    window.getSelection()!.addRange(range);
    const withSelection = fireEvent.keyDown(window, { key: 'c', ctrlKey: true });
    await flush();
    expect(withSelection).toBe(true);
    expect(hub.clipboard).toBe('');
    window.getSelection()!.removeAllRanges();
    const without = fireEvent.keyDown(window, { key: 'C', ctrlKey: true });
    await flush();
    expect(without).toBe(false);
    expect(hub.clipboard).toBe(answer.answer);
  });

  it.each([
    ['Escape with "hide"', {}, () => fireEvent.keyDown(window, { key: 'Escape' }), { visible: false, minimized: false, skipTaskbar: true }],
    ['the close button with "keep"', { afterClose: 'keep' }, () => fireEvent.click(screen.getByRole('button', { name: 'Close' })), { visible: true, minimized: true, skipTaskbar: false }],
    ['a system close request with "keep"', { afterClose: 'keep' }, () => hub.deliver('answer-close-requested', null, 'answer'), { visible: true, minimized: true, skipTaskbar: false }],
    ['focus loss with closeOnClickOutside', {}, () => hub.deliver('window-focus-changed', false, 'answer'), { visible: false, minimized: false, skipTaskbar: true }],
    ['focus loss without closeOnClickOutside', { closeOnClickOutside: false }, () => hub.deliver('window-focus-changed', false, 'answer'), { visible: true, minimized: false, skipTaskbar: false }],
  ])('%s', async (_name, mode, act_, expected) => {
    await open({ 'question-mode': { value: mode } });
    act_();
    await flush();
    expect(win.state).toMatchObject(expected);
  });

  it('ends its subscriptions when it goes away', async () => {
    await open();
    cleanup();
    hub.deliver('answer-ready', answer);
    hub.deliver('answer-close-requested', null, 'answer');
    await flush();
    expect(hub.callsOf('plugin:window|hide')).toEqual([]);
  });
});

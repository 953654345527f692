import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { logDiagnostic } from '../../../shell/diagnostics';
import { endModuleShell, flush, openPage } from '../history/pageTesting';

// Each case opens the whole settings window, which takes a while on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

let requests: Array<{ url: string; init: RequestInit }>;
let answer: () => Promise<Response>;
beforeEach(() => {
  requests = [];
  // The Recording page, shown first, draws its previews on canvases jsdom cannot draw on.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  answer = () => Promise.resolve(new Response(null, { status: 200 }));
  vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
    requests.push({ url, init });
    return answer();
  });
});

afterEach(() => {
  cleanup();
  endModuleShell();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const field = (name: string) => document.querySelector(`[data-feedback-${name}]`) as HTMLInputElement;
const sendButton = () => document.querySelector('[data-feedback-send]') as HTMLButtonElement;
const status = () => document.querySelector('[data-feedback-status]')?.textContent ?? null;
const sentBody = (i = 0) => JSON.parse(String(requests[i].init.body)) as Record<string, string>;

async function write(message: string, contact = '') {
  fireEvent.change(field('message'), { target: { value: message } });
  fireEvent.change(field('contact'), { target: { value: contact } });
}

async function send() {
  fireEvent.click(sendButton());
  await flush();
}

describe('the feedback form', () => {
  it('posts the trimmed fields with the marker header, body keys in order, and thanks the user', async () => {
    await openPage('support');
    fireEvent.click(screen.getByRole('button', { name: 'Bug' }));
    fireEvent.click(document.querySelector('[data-attach-diagnostics]')!);
    await write('  The overlay flickers.  ', '  me@example.org ');
    await send();
    expect(requests).toHaveLength(1);
    expect(requests[0].url).toBe('https://sottovox.app/api/feedback');
    expect(requests[0].init.method).toBe('POST');
    expect(requests[0].init.headers).toEqual({ 'Content-Type': 'application/json', 'X-Sottovox': 'sottovox-desktop' });
    expect(String(requests[0].init.body)).toBe(
      '{"message":"The overlay flickers.","category":"Bug","contact":"me@example.org","version":"1.15.8","language":"en"}',
    );
    expect(status()).toBe('Thank you! Your feedback has been sent. 💙');
    expect(document.querySelector('[data-feedback-status]')!.getAttribute('role')).toBe('status');
    // Message and contact emptied; the category and the attachment choice stay.
    expect([field('message').value, field('contact').value]).toEqual(['', '']);
    expect(screen.getByRole('button', { name: 'Bug' }).getAttribute('aria-pressed')).toBe('true');
    expect((document.querySelector('[data-attach-diagnostics]') as HTMLInputElement).checked).toBe(false);
  });

  it('attaches the last 20 diagnostics lines, with every key-shaped word masked', async () => {
    await openPage('support');
    for (let i = 1; i <= 22; i++) void logDiagnostic({ area: 'stt', provider: 'groq', status: 500, message: `entry ${i}` });
    void logDiagnostic({ area: 'stt', provider: 'groq', message: 'Invalid API Key gsk_abcdefghijklmnop1234' });
    void logDiagnostic({ area: 'refine', provider: 'openai', message: new Error('Incorrect key sk-proj-ABCDEFGHIJKLMNOP given') });
    void logDiagnostic({ area: 'question', message: 'header Authorization: Bearer tok3nValue123 refused' });
    await logDiagnostic({ area: 'refine', provider: 'gemini', message: 'GET https://g.example/v1/models?key=SecretQueryValue99&alt=json failed' });
    await write('It fails.');
    await send();
    const { message } = sentBody();
    const [text, attachment] = message.split('\n\n--- Diagnose ---\n');
    expect(text).toBe('It fails.');
    const lines = attachment.split('\n');
    expect(lines).toHaveLength(20);
    expect(lines[0]).toMatch(/ stt\/groq 500: entry 7$/);
    expect(lines.slice(-4).map((l) => l.replace(/^\S+ \S+ /, ''))).toEqual([
      'stt/groq: Invalid API Key gsk-…',
      'refine/openai: Incorrect key sk-… given',
      'question: header Authorization: Bearer … refused',
      'refine/gemini: GET https://g.example/v1/models?key=…&alt=json failed',
    ]);
    for (const secret of ['abcdefghijklmnop1234', 'ABCDEFGHIJKLMNOP', 'tok3nValue123', 'SecretQueryValue99']) {
      expect(String(requests[0].init.body)).not.toContain(secret);
    }
  });

  it('with the attachment off, logged failures stay out of the message', async () => {
    await openPage('support');
    await logDiagnostic({ area: 'stt', provider: 'groq', status: 503, message: 'Service Unavailable' });
    fireEvent.click(document.querySelector('[data-attach-diagnostics]')!);
    await write('Without the log.');
    await send();
    expect(sentBody().message).toBe('Without the log.');
    // Turned on again, the same log goes with the next message.
    fireEvent.click(document.querySelector('[data-attach-diagnostics]')!);
    await write('With the log.');
    await send();
    expect(sentBody(1).message).toMatch(/^With the log\.\n\n--- Diagnose ---\n.* stt\/groq 503: Service Unavailable$/);
  });

  it('with the attachment on and no diagnostics, the message goes out unchanged', async () => {
    await openPage('support');
    await write('Plain.');
    await send();
    expect(sentBody().message).toBe('Plain.');
  });

  it('a message of only blanks: Send stays disabled and nothing is sent', async () => {
    await openPage('support');
    await write('   \n  ');
    expect(sendButton().disabled).toBe(true);
    fireEvent.click(sendButton());
    await flush();
    expect(requests).toEqual([]);
  });

  it.each([
    ['204', () => Promise.resolve(new Response(null, { status: 204 })), 'success', null],
    ['429', () => Promise.resolve(new Response('slow down', { status: 429 })), 'rate-limited', 'That was a lot of feedback in a short time. Please try again in a minute.'],
    ['500', () => Promise.resolve(new Response('oops', { status: 500 })), 'failed', 'Could not reach the server (offline?). Send with your mail app instead'],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch')), 'failed', 'Could not reach the server (offline?). Send with your mail app instead'],
  ])('%s: status "%s"; a failure keeps the fields and goes to the console', async (_n, reply, expected, text) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    answer = reply;
    await openPage('support');
    await write('Keep me.', 'me@x.y');
    await send();
    expect(document.querySelector('[data-feedback-status]')!.getAttribute('data-feedback-status')).toBe(expected);
    // After a success the emptied message disables Send; after a failure it can be sent again.
    expect(sendButton().disabled).toBe(expected === 'success');
    if (text === null) return;
    expect(status()).toBe(text);
    expect(document.querySelector('[data-feedback-status]')!.getAttribute('role')).toBe('alert');
    expect([field('message').value, field('contact').value]).toEqual(['Keep me.', 'me@x.y']);
    expect(errors.mock.calls.map((c) => c[0])).toEqual(['Feedback could not be sent:']);
  });

  it('the thank-you line goes after 6000 ms, but a later failed send is not wiped by that timer', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await openPage('support');
    await write('First.');
    await send();
    expect(status()).toBe('Thank you! Your feedback has been sent. 💙');
    await act(async () => vi.advanceTimersByTime(5999));
    expect(status()).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(status()).toBeNull();

    await write('Second.');
    await send();
    await act(async () => vi.advanceTimersByTime(3000));
    answer = () => Promise.resolve(new Response(null, { status: 503 }));
    await write('Third.');
    await send();
    expect(status()).toMatch(/^Could not reach the server/);
    await act(async () => vi.advanceTimersByTime(6000));
    expect(status()).toMatch(/^Could not reach the server/);
  });

  it('the mail fallback opens through the URL opener, and as a new window when the opener fails', async () => {
    answer = () => Promise.reject(new TypeError('offline'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { ports } = await openPage('support');
    const opened: string[] = [];
    ports.openUrl = vi.fn(async (url: string) => {
      opened.push(url);
      throw new Error('not allowed');
    });
    const windows = vi.spyOn(window, 'open').mockImplementation(() => null);
    fireEvent.click(screen.getByRole('button', { name: 'Other' }));
    await write(' Hello ', '');
    await send();
    fireEvent.click(screen.getByRole('button', { name: 'Send with your mail app instead' }));
    await flush();
    const link =
      'mailto:feedback@sottovox.app?subject=%5BSottovox%20Feedback%5D%20Other%20(v1.15.8)' +
      '&body=Category%3A%20Other%0AVersion%3A%20v1.15.8%0ASender%2FContact%3A%20Not%20provided%0A%0AMessage%3A%0AHello';
    expect(opened).toEqual([link]);
    expect(windows.mock.calls).toEqual([[link, '_blank']]);
  });
});

describe('the about page', () => {
  it('shows the version at its foot and the contact address, which opens a mail through the opener', async () => {
    const { hub } = await openPage('support');
    expect(document.querySelector('[data-app-version]')!.textContent).toBe('v1.15.8');
    fireEvent.click(document.querySelector('[data-contact-mail]')!);
    await flush();
    expect(hub.opened).toEqual(['mailto:feedback@sottovox.app']);
  });

  it('support: the fixed amounts, an amount of one\'s own in whole cents, and the payment service without an amount', async () => {
    const { hub } = await openPage('support');
    fireEvent.click(screen.getByRole('button', { name: '3 €' }));
    const amount = screen.getByLabelText('Other amount in euros');
    const submit = screen.getByRole('button', { name: '€ ↗' }) as HTMLButtonElement;
    for (const text of ['0,99', '501', 'zehn']) {
      fireEvent.change(amount, { target: { value: text } });
      expect(submit.disabled).toBe(true);
      fireEvent.submit(submit.form!);
    }
    fireEvent.change(amount, { target: { value: '2,499' } });
    expect(submit.disabled).toBe(false);
    fireEvent.click(submit);
    fireEvent.click(screen.getByRole('button', { name: 'PayPal ↗' }));
    await flush();
    expect(hub.opened).toEqual([
      'https://www.paypal.com/paypalme/sottovox/3.00EUR',
      'https://www.paypal.com/paypalme/sottovox/2.50EUR',
      'https://www.paypal.com/paypalme/sottovox',
    ]);
  });

  it.each([
    ['en', "What's new", 'Show all 7 versions', 'Show less', 'installed'],
    ['de', 'Was ist neu', 'Alle 7 Versionen anzeigen', 'Weniger anzeigen', 'installiert'],
  ])('in "%s", "%s" lists the three newest versions, all seven after "%s", three again after "%s"', async (language, heading, all, less, installed) => {
    await openPage('support', { 'app-language': language });
    const card = document.querySelector('[data-card="whats-new"]') as HTMLElement;
    const versions = () => Array.from(card.querySelectorAll('[data-release]')).map((r) => r.getAttribute('data-release'));
    expect(card.querySelector('h3')!.textContent).toBe(heading);
    expect(versions()).toEqual(['1.15.8', '1.15.5', '1.15.3']);
    expect(card.querySelector('[data-release="1.15.8"]')!.textContent).toContain(installed);
    fireEvent.click(screen.getByRole('button', { name: all }));
    expect(versions()).toEqual(['1.15.8', '1.15.5', '1.15.3', '1.15.2', '1.11.0', '1.6.0', '1.2.0']);
    fireEvent.click(screen.getByRole('button', { name: less }));
    expect(versions()).toEqual(['1.15.8', '1.15.5', '1.15.3']);
  });

  it('in German: its own texts by the interface language', async () => {
    await openPage('support', { 'app-language': 'de' });
    expect(screen.getByRole('button', { name: 'Senden' })).toBeTruthy();
    expect(screen.getByPlaceholderText('Deine E-Mail für eine Antwort (optional)')).toBeTruthy();
    expect(screen.getByText('Letzte Fehlermeldungen anhängen (ohne Texte, Audio oder Schlüssel)')).toBeTruthy();
    expect(screen.getByText('☕ Mit einem Kaffee unterstützen: Betrag wählen')).toBeTruthy();
    expect(screen.getByText('„Sag, was du meinst, die KI tippt.“')).toBeTruthy();
    expect(screen.getByLabelText('Anderer Betrag in Euro')).toBeTruthy();
  });
});

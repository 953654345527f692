import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { endModuleShell, flush, moduleValue, openPage } from './pageTesting';

// The audio element, object addresses and canvas are the browser's; here they are watched stand-ins.
// Each case opens the whole settings window, which takes a while on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

let played: Blob[];
let paused: number;
beforeEach(() => {
  played = [];
  paused = 0;
  let n = 0;
  vi.stubGlobal('URL', Object.assign(class extends URL {}, {
    createObjectURL: (blob: Blob) => {
      played.push(blob);
      return `blob:recording-${++n}`;
    },
    revokeObjectURL: () => undefined,
  }));
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(() => Promise.resolve());
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {
    paused++;
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

afterEach(() => {
  cleanup();
  endModuleShell();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const entry = (timestamp: number, text: string, extra: Record<string, unknown> = {}) => ({
  timestamp,
  text,
  rawText: text,
  finalText: text,
  ...extra,
});

const rowOf = (timestamp: number) => document.querySelector(`[data-history-entry="${timestamp}"]`) as HTMLElement;
const rowTimestamps = () => Array.from(document.querySelectorAll('[data-history-entry]')).map((r) => Number(r.getAttribute('data-history-entry')));
const playButton = (timestamp: number) => rowOf(timestamp).querySelector('[data-play]') as HTMLButtonElement | null;
const removed = (hub: { callsOf(name: string): Array<{ args: Record<string, unknown> }> }) =>
  hub.callsOf('plugin:fs|remove').map((c) => c.args.path);

describe('the history limit', () => {
  it.each([
    ['500', 500, 1000, true],
    ['50', 50, 1000, true],
    ['a text', 'all', 1000, true],
    ['10000', 10000, 10000, false],
    ['-1 (unlimited)', -1, -1, false],
  ])('a stored %s is shown as the option of %s, replaced and saved only when outside the five values', async (_n, stored, shown, replaced) => {
    const { ports } = await openPage('history', { 'history-limit': stored });
    expect((screen.getByLabelText('History Capacity') as HTMLSelectElement).value).toBe(String(shown));
    expect(ports.store.data.get('history-limit')).toBe(replaced ? 1000 : stored);
    expect(ports.store.saves.some((s) => 'history-limit' in s)).toBe(replaced);
  });

  it('absent: shows 1,000 items and stores nothing; a choice is stored and saved as its number, in the listed order', async () => {
    const { ports } = await openPage('history');
    const select = screen.getByLabelText('History Capacity') as HTMLSelectElement;
    expect(select.value).toBe('1000');
    expect(ports.store.data.has('history-limit')).toBe(false);
    expect(Array.from(select.options).map((o) => [o.value, o.textContent])).toEqual([
      ['0', 'Off (Do not save history)'],
      ['100', '100 items'],
      ['1000', '1,000 items'],
      ['10000', '10,000 items'],
      ['-1', 'Unlimited (available disk space)'],
    ]);
    fireEvent.change(select, { target: { value: '0' } });
    await flush();
    expect(ports.store.data.get('history-limit')).toBe(0);
    expect(ports.store.saves.at(-1)!['history-limit']).toBe(0);
    expect(select.value).toBe('0');
  });
});

describe('deleting and clearing', () => {
  it('delete reads the stored list: an entry the overlay saved after the page loaded stays and appears; only that entry and its file go', async () => {
    const older = entry(1000, 'older', { audioFilename: 'audio-900.webm' });
    const shown = entry(2000, 'shown', { audioFilename: 'audio-1900.webm' });
    const { ports, hub } = await openPage('history', { 'dictation-history': [shown, older] });
    for (const name of ['audio-900.webm', 'audio-1900.webm', 'audio-2900.webm']) hub.files.set(name, new Uint8Array([1]));
    // The overlay saves a dictation while the page is open.
    const later = entry(3000, 'later', { audioFilename: 'audio-2900.webm' });
    await ports.store.set('dictation-history', { value: [later, shown, older] });
    expect(rowTimestamps()).toEqual([2000, 1000]);

    fireEvent.click(within(rowOf(1000)).getByTitle('Delete entry'));
    await flush();
    expect(ports.store.data.get('dictation-history')).toEqual([later, shown]);
    expect(ports.store.saves.at(-1)!['dictation-history']).toEqual([later, shown]);
    expect(rowTimestamps()).toEqual([3000, 2000]);
    expect(removed(hub)).toEqual(['audio-900.webm']);
    expect([...hub.files.keys()].sort()).toEqual(['audio-1900.webm', 'audio-2900.webm']);
  });

  it('"Clear all" empties the stored list and removes the files of the stored entries; names that are not our recordings are left alone', async () => {
    const { ports, hub } = await openPage('history', {
      'dictation-history': [
        entry(3, 'c', { audioFilename: 'audio-3.webm' }),
        entry(2, 'b', { audioFilename: '../settings.json' }),
        entry(1, 'a', { audioFilename: 'audio-1.webm.bak' }),
      ],
    });
    hub.files.set('audio-3.webm', new Uint8Array([1]));
    await ports.store.set('dictation-history', { value: [entry(4, 'd', { audioFilename: 'audio-4.webm' }), ...(ports.store.data.get('dictation-history') as unknown[])] });
    fireEvent.click(screen.getByRole('button', { name: 'Clear all' }));
    await flush();
    expect(ports.store.data.get('dictation-history')).toEqual([]);
    expect(removed(hub)).toEqual(['audio-4.webm', 'audio-3.webm']);
    expect(screen.getByText('No dictations recorded yet. Start holding your hotkey to talk!')).toBeTruthy();
  });

  it('"Clear all" on an empty history stores an empty list and removes no file', async () => {
    const { ports, hub } = await openPage('history');
    fireEvent.click(screen.getByRole('button', { name: 'Clear all' }));
    await flush();
    expect(ports.store.saves.at(-1)!['dictation-history']).toEqual([]);
    expect(removed(hub)).toEqual([]);
  });

  it('a failed save removes no file and keeps the row', async () => {
    const { ports, hub } = await openPage('history', { 'dictation-history': [entry(1, 'a', { audioFilename: 'audio-1.webm' })] });
    ports.store.failing.add('save');
    const failures: unknown[] = [];
    const onRejection = (reason: unknown) => failures.push(reason);
    const node = (globalThis as unknown as { process: { on(e: string, f: (r: unknown) => void): void; off(e: string, f: (r: unknown) => void): void } }).process;
    node.on('unhandledRejection', onRejection);
    fireEvent.click(within(rowOf(1)).getByTitle('Delete entry'));
    await flush();
    node.off('unhandledRejection', onRejection);
    expect(removed(hub)).toEqual([]);
    expect(rowTimestamps()).toEqual([1]);
    expect(failures).toHaveLength(1);
  });
});

describe('rows', () => {
  it.each([
    ['a raw transcript that differs', { text: 'Final.', rawText: 'final', finalText: 'Final.' }, 'Raw Transcript', 'final', 'LLM Output', 'Final.'],
    ['a raw transcript equal to the final text', { text: 'Same.', rawText: 'Same.', finalText: 'Same.' }, null, 'Same.', null, 'Same.'],
    ['no raw transcript', { text: 'Only text.' }, null, 'Only text.', null, 'Only text.'],
    ['no final text: the text is final', { text: 'Typed.', rawText: 'typed' }, 'Raw Transcript', 'typed', 'LLM Output', 'Typed.'],
  ])('%s: label and text without and with the pointer', async (_n, fields, label, text, hoverLabel, hoverText) => {
    await openPage('history', { 'dictation-history': [{ timestamp: 5, ...fields }] });
    const row = rowOf(5);
    const kind = () => row.querySelector('[data-text-kind]')?.textContent ?? null;
    const shownText = () => row.querySelector('[data-history-text]')!.textContent;
    expect([kind(), shownText()]).toEqual([label, text]);
    fireEvent.mouseEnter(row);
    expect([kind(), shownText()]).toEqual([hoverLabel, hoverText]);
    fireEvent.mouseLeave(row);
    expect([kind(), shownText()]).toEqual([label, text]);
  });

  it('keeps the translator off the recorded texts and the time, and Copy writes the final text', async () => {
    const { hub } = await openPage('history', { 'dictation-history': [entry(7, 'Bug', { rawText: 'bug' })] });
    const row = rowOf(7);
    expect(row.querySelector('[data-history-text]')!.getAttribute('translate')).toBe('no');
    expect(row.querySelector('[data-history-text]')!.previousElementSibling).toBeNull();
    expect(row.querySelector('span.text-slate-500')!.getAttribute('translate')).toBe('no');
    fireEvent.click(within(row).getByTitle('Copy to clipboard'));
    await flush();
    expect(hub.clipboard).toBe('Bug');
  });

  it.each([
    ['a recording file of ours', { audioFilename: 'audio-1.webm' }, true],
    ['only inline audio', { audioBase64: 'AQID' }, true],
    ['a name that is not a recording, with inline audio', { audioFilename: '../x.webm', audioBase64: 'AQID' }, true],
    ['a name that is not a recording', { audioFilename: '/home/u/x.webm' }, false],
    ['neither', {}, false],
  ])('%s: play button %s', async (_n, fields, shown) => {
    await openPage('history', { 'dictation-history': [entry(9, 'x', fields)] });
    expect(playButton(9) !== null).toBe(shown);
  });
});

function bytesOf(blob: Blob): Promise<number[]> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(Array.from(new Uint8Array(reader.result as ArrayBuffer)));
    reader.readAsArrayBuffer(blob);
  });
}

/** Answers file reads when the test says so. */
function deferredReads(hub: { handle(name: string, body: (args: Record<string, unknown>) => unknown): void }) {
  const pending: Array<{ path: string; answer(bytes: number[]): void; fail(text: string): void }> = [];
  hub.handle('plugin:fs|read_file', (args) =>
    new Promise((resolve, reject) => {
      pending.push({ path: String(args.path), answer: (bytes) => resolve(btoa(String.fromCharCode(...bytes))), fail: reject });
    }),
  );
  return pending;
}

describe('playback', () => {
  const twoRows = { 'dictation-history': [entry(2, 'b', { audioFilename: 'audio-2.webm' }), entry(1, 'a', { audioFilename: 'audio-1.webm' })] };

  it('plays the file as WebM and shows "■" until it ends; Stop ends it', async () => {
    const { hub } = await openPage('history', twoRows);
    hub.files.set('audio-1.webm', new Uint8Array([1, 2, 3]));
    fireEvent.click(playButton(1)!);
    await flush();
    expect(played.map((b) => [b.type, b.size])).toEqual([['audio/webm', 3]]);
    expect(playButton(1)!.textContent).toBe('■');
    expect(playButton(1)!.title).toBe('Stop');
    expect(playButton(2)!.textContent).toBe('▶');
    expect(rowOf(1).querySelector('[data-playback-visualizer]')).not.toBeNull();
    expect(rowOf(1).querySelector('[data-history-text]')!.className).toContain('invisible');
    fireEvent.click(playButton(1)!);
    await flush();
    expect(paused).toBe(1);
    expect(playButton(1)!.textContent).toBe('▶');
    expect(rowOf(1).querySelector('[data-playback-visualizer]')).toBeNull();
  });

  it('A, then B before A\'s file is read: only B plays, and B\'s Stop stops it', async () => {
    const { hub } = await openPage('history', twoRows);
    const reads = deferredReads(hub);
    fireEvent.click(playButton(1)!);
    await flush();
    fireEvent.click(playButton(2)!);
    await flush();
    expect(reads.map((r) => r.path)).toEqual(['audio-1.webm', 'audio-2.webm']);
    await act(async () => reads[1].answer([2, 2, 2, 2, 2]));
    await flush();
    await act(async () => reads[0].answer([1, 1, 1]));
    await flush();
    expect(played.map((b) => b.size)).toEqual([5]);
    expect([playButton(2)!.textContent, playButton(1)!.textContent]).toEqual(['■', '▶']);
    fireEvent.click(playButton(2)!);
    await flush();
    expect([playButton(2)!.textContent, playButton(1)!.textContent]).toEqual(['▶', '▶']);
    expect(paused).toBe(1);
  });

  it('A twice before its file is read: stopped, nothing plays', async () => {
    const { hub } = await openPage('history', twoRows);
    const reads = deferredReads(hub);
    fireEvent.click(playButton(1)!);
    await flush();
    expect(playButton(1)!.textContent).toBe('■');
    fireEvent.click(playButton(1)!);
    await flush();
    await act(async () => reads[0].answer([1, 1, 1]));
    await flush();
    expect(played).toEqual([]);
    expect(playButton(1)!.textContent).toBe('▶');
  });

  it('a file that cannot be read returns the row to "▶"; an entry with only inline audio plays the decoded bytes', async () => {
    const { hub } = await openPage('history', {
      'dictation-history': [entry(2, 'b', { audioBase64: 'AQIDBA==' }), entry(1, 'a', { audioFilename: 'audio-1.webm' })],
    });
    fireEvent.click(playButton(1)!);
    await flush();
    expect(played).toEqual([]);
    expect(playButton(1)!.textContent).toBe('▶');
    fireEvent.click(playButton(2)!);
    await flush();
    expect(hub.callsOf('plugin:fs|read_file').map((c) => c.args.path)).toEqual(['audio-1.webm']);
    expect(played.map((b) => [b.type, b.size])).toEqual([['audio/webm', 4]]);
    expect(await bytesOf(played[0])).toEqual([1, 2, 3, 4]);
    expect(playButton(2)!.textContent).toBe('■');
  });

  it('playing that cannot start, or that ends, returns the row to "▶"', async () => {
    const { hub } = await openPage('history', twoRows);
    hub.files.set('audio-1.webm', new Uint8Array([1]));
    hub.files.set('audio-2.webm', new Uint8Array([2]));
    vi.mocked(HTMLMediaElement.prototype.play).mockImplementationOnce(() => Promise.reject(new Error('NotAllowedError')));
    fireEvent.click(playButton(1)!);
    await flush();
    expect(playButton(1)!.textContent).toBe('▶');
    let element: HTMLMediaElement | undefined;
    vi.mocked(HTMLMediaElement.prototype.play).mockImplementationOnce(function (this: HTMLMediaElement) {
      element = this;
      return Promise.resolve();
    });
    fireEvent.click(playButton(2)!);
    await flush();
    expect(playButton(2)!.textContent).toBe('■');
    await act(async () => element!.dispatchEvent(new Event('ended')));
    expect(playButton(2)!.textContent).toBe('▶');
  });

  it('deleting an entry stops what plays', async () => {
    const { hub } = await openPage('history', twoRows);
    hub.files.set('audio-1.webm', new Uint8Array([1]));
    fireEvent.click(playButton(1)!);
    await flush();
    fireEvent.click(within(rowOf(2)).getByTitle('Delete entry'));
    await flush();
    expect(paused).toBe(1);
    expect(playButton(1)!.textContent).toBe('▶');
  });
});

describe('keeping audio recordings', () => {
  it('offers the six choices in order in both languages, shows the stored one and stores a choice at once', async () => {
    const { hub } = await openPage('history', { 'audio-retention': '7' });
    await flush();
    const select = screen.getByLabelText('Keep audio recordings') as HTMLSelectElement;
    expect(Array.from(select.options).map((o) => [o.value, o.textContent])).toEqual([
      ['keep', 'Until I delete the entry'],
      ['failed', 'Only when transcription failed'],
      ['1', '1 day'],
      ['7', '7 days'],
      ['30', '30 days'],
      ['90', '90 days'],
    ]);
    expect(select.value).toBe('7');
    fireEvent.change(select, { target: { value: 'failed' } });
    await flush();
    expect(moduleValue(hub, 'audio-retention')).toBe('failed');
    expect((hub.disk.get('settings.json') as Record<string, { value: unknown }>)['audio-retention'].value).toBe('failed');
  });

  it('in German, with an unknown stored value shown as "keep"', async () => {
    await openPage('history', { 'audio-retention': 'Failed', 'app-language': 'de' });
    await flush();
    const select = screen.getByLabelText('Audioaufnahmen aufbewahren') as HTMLSelectElement;
    expect(select.value).toBe('keep');
    expect(Array.from(select.options).map((o) => o.textContent)).toEqual([
      'Bis ich den Eintrag lösche',
      'Nur wenn die Erkennung fehlschlug',
      '1 Tag',
      '7 Tage',
      '30 Tage',
      '90 Tage',
    ]);
  });
});


describe('the context help', () => {
  it.each([
    ['en', 'History & privacy', 'Help: History & audio', 'Learn more →'],
    ['de', 'Verlauf & Datenschutz', 'Hilfe: Verlauf & Audio', 'Mehr erfahren →'],
  ])('in "%s" the heading "%s" holds the hint "%s", whose "%s" opens the topic on the Help page', async (language, heading, hint, more) => {
    await openPage('history', { 'app-language': language });
    const title = screen.getByRole('heading', { level: 2, name: new RegExp(`^${heading}`) });
    const button = within(title).getByRole('button', { name: hint });
    expect(button.closest('[data-help-topic]')!.getAttribute('data-help-topic')).toBe('history');
    fireEvent.click(button);
    await flush();
    fireEvent.click(screen.getByRole('button', { name: more }));
    await flush();
    expect(document.querySelector('[data-help-page]')).not.toBeNull();
    expect(document.querySelector('#help-history')!.getAttribute('data-expanded')).toBe('true');
  });
});

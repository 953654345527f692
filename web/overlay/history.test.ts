import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { openStore, readSetting, writeSetting } from '../shell/store';
import { pageBridge, standIn } from '../shell/testing/harness';
import { memoryStore } from '../shell/testing/memoryStore';
import { t0 } from './dictationTesting';
import { applyRetention, isRecordingFileName, saveHistoryEntry, type HistoryEntry, type HistoryPorts } from './history';

beforeEach(() => {
  vi.useFakeTimers({ now: t0 });
});
afterEach(() => {
  vi.useRealTimers();
});

const DAY = 86_400_000;

/** History ports whose removals go to `log` (the store's, to see them in order with its writes). */
function ports(log: string[] = []): HistoryPorts & { removed: string[]; lines: string[] } {
  const removed: string[] = [];
  const lines: string[] = [];
  return {
    removed,
    lines,
    files: {
      remove: async (path) => {
        log.push(`remove:${path}`);
        removed.push(path);
      },
    },
    wallNow: () => Date.now(),
    console: {
      error: (...args) => lines.push(args.map(String).join(' ')),
      warn: (...args) => lines.push(args.map(String).join(' ')),
    },
  };
}

/** n stored entries, newest first, each with its own recording. */
function entries(n: number, ageDays = 0): HistoryEntry[] {
  return Array.from({ length: n }, (_, i) => ({
    timestamp: t0 - ageDays * DAY - i,
    text: `entry ${i}`,
    rawText: `entry ${i}`,
    finalText: `entry ${i}`,
    audioFilename: `audio-${1000 + i}.webm`,
  }));
}

const fresh = { text: 'new', rawText: 'new raw', audioFilename: 'audio-9999.webm' };

describe('history limit', () => {
  test.each([
    { name: 'unset: the 1001st entry pushes the oldest out', limit: undefined, stored: 1000, length: 1000, removed: ['audio-1999.webm'] },
    { name: '-1 keeps every entry', limit: -1, stored: 1500, length: 1501, removed: [] },
    { name: 'a text keeps every entry', limit: 'lots', stored: 1200, length: 1201, removed: [] },
    { name: '100 with 150 stored: the 51 oldest go with their files', limit: 100, stored: 150, length: 100, removed: Array.from({ length: 51 }, (_, i) => `audio-${1149 - i}.webm`) },
  ])('$name', async ({ limit, stored, length, removed }) => {
    const settings: Record<string, unknown> = { 'dictation-history': entries(stored) };
    if (limit !== undefined) settings['history-limit'] = limit;
    const store = memoryStore(settings);
    const p = ports(store.log);
    expect(await saveHistoryEntry(p, store, fresh)).toBe('saved');
    const list = store.data.get('dictation-history') as HistoryEntry[];
    expect(list).toHaveLength(length);
    expect(list[0]).toEqual({ timestamp: t0, text: 'new', rawText: 'new raw', finalText: 'new', audioFilename: 'audio-9999.webm' });
    expect(p.removed).toEqual(removed);
  });

  test('0: nothing is stored, the recording is removed, the answer is "disabled"', async () => {
    const store = memoryStore({ 'history-limit': 0, 'dictation-history': entries(2) });
    const p = ports(store.log);
    expect(await saveHistoryEntry(p, store, fresh)).toBe('disabled');
    expect(store.data.get('dictation-history')).toHaveLength(2);
    expect(store.saves).toEqual([]);
    expect(p.removed).toEqual(['audio-9999.webm']);
  });

  test('an entry without audio is stored without the audioFilename field', async () => {
    const store = memoryStore();
    await saveHistoryEntry(ports(store.log), store, { text: '', rawText: '', audioFilename: '' });
    expect(store.data.get('dictation-history')).toEqual([{ timestamp: t0, text: '', rawText: '', finalText: '' }]);
  });

  test('the list is stored and saved before any file it no longer names is removed', async () => {
    const store = memoryStore({ 'history-limit': 100, 'dictation-history': entries(101) });
    await saveHistoryEntry(ports(store.log), store, fresh);
    const writes = store.log.filter((l) => l.startsWith('set:') || l === 'save' || l.startsWith('remove:'));
    expect(writes).toEqual(['set:dictation-history', 'save', 'remove:audio-1100.webm', 'remove:audio-1099.webm']);
  });

  test.each(['set', 'save'])('a failing %s: "failed", a console line, and no file removed', async (op) => {
    const store = memoryStore({ 'history-limit': 100, 'dictation-history': entries(101) });
    store.failing.add(op);
    const p = ports(store.log);
    expect(await saveHistoryEntry(p, store, fresh)).toBe('failed');
    expect(p.lines[0]).toMatch(/^History failed: /);
    expect(p.removed).toEqual([]);
  });

  test('a failing read answers "failed" and keeps the file', async () => {
    const store = memoryStore();
    store.failing.add('get:history-limit');
    const p = ports(store.log);
    expect(await saveHistoryEntry(p, store, fresh)).toBe('failed');
    expect(p.removed).toEqual([]);
  });

  test('a stored name that is not one of our recordings is never removed', async () => {
    const list = entries(2);
    list[1].audioFilename = '../settings.json';
    const store = memoryStore({ 'history-limit': 1, 'dictation-history': list });
    const p = ports(store.log);
    expect(await saveHistoryEntry(p, store, fresh)).toBe('saved');
    expect(p.removed).toEqual(['audio-1000.webm']);
    expect(p.lines).toEqual(['Not a recording file, left alone: ../settings.json']);
  });
});

describe('audio retention at every save', () => {
  test('"7": entries older than 7 days lose their audio and its file; the others are the same records', async () => {
    const recent = entries(2, 1);
    const old = entries(2, 8).map((e, i) => ({ ...e, audioFilename: `audio-${2000 + i}.webm` }));
    const store = memoryStore({ 'audio-retention': '7', 'dictation-history': [...recent, ...old] });
    const p = ports(store.log);
    await saveHistoryEntry(p, store, fresh);
    const list = store.data.get('dictation-history') as HistoryEntry[];
    expect(list.map((e) => e.audioFilename)).toEqual(['audio-9999.webm', 'audio-1000.webm', 'audio-1001.webm', undefined, undefined]);
    expect(list[1]).toBe(recent[0]);
    expect(p.removed).toEqual(['audio-2000.webm', 'audio-2001.webm']);
  });

  test('"failed": the new entry with text keeps no audio; a failed one keeps it', async () => {
    const store = memoryStore({ 'audio-retention': 'failed' });
    const p = ports(store.log);
    await saveHistoryEntry(p, store, fresh);
    await saveHistoryEntry(p, store, { text: '', rawText: '', audioFilename: 'audio-8888.webm' });
    const list = store.data.get('dictation-history') as HistoryEntry[];
    expect(list.map((e) => e.audioFilename)).toEqual(['audio-8888.webm', undefined]);
    expect(p.removed).toEqual(['audio-9999.webm']);
  });

  test('applyRetention at start-up removes the released files and answers the new list', async () => {
    const list = [...entries(1, 0), ...entries(1, 40)];
    list[1].audioFilename = 'audio-5.webm';
    const store = memoryStore({ 'audio-retention': '30' });
    const p = ports(store.log);
    const next = await applyRetention(p, store, list);
    expect(next[0]).toBe(list[0]);
    expect(next[1]).not.toHaveProperty('audioFilename');
    expect(p.removed).toEqual(['audio-5.webm']);
  });
});

test.each([
  ['audio-1767621787123.webm', true],
  ['audio-.webm', false],
  ['audio-12.webm.exe', false],
  ['../audio-12.webm', false],
  ['recordings/audio-12.webm', false],
  ['AUDIO-12.WEBM', false],
  [12, false],
])('recording file name %s: %s', (name, ok) => {
  expect(isRecordingFileName(name)).toBe(ok);
});

describe('on the shell\'s store, with the list read at start-up', () => {
  const fileOf = (hub: ReturnType<typeof standIn>) =>
    (hub.disk.get('settings.json') as { 'dictation-history': { value: HistoryEntry[] } })['dictation-history'].value;
  const stored = { 'history-limit': { value: 100 }, 'dictation-history': { value: entries(100) } };
  const record = { timestamp: t0, text: 'new', rawText: 'new raw', finalText: 'new', audioFilename: 'audio-9999.webm' };

  test('the first dictation only checks the list and sends its change; the limit removes the oldest file', async () => {
    const hub = standIn({ disk: { 'settings.json': stored } });
    const overlay = openStore('settings.json', () => pageBridge(hub, 'main'));
    await readSetting(overlay, 'dictation-history');
    const p = ports();
    expect(await saveHistoryEntry(p, overlay, fresh)).toBe('saved');
    const history = hub.calls.filter((c) => c.args.key === 'dictation-history');
    const revision = history[1].args.known;
    expect(typeof revision).toBe('number');
    expect(history.map((c) => [c.name, c.args])).toEqual([
      ['plugin:store|get', { path: 'settings.json', key: 'dictation-history', revisions: true, known: null }],
      ['plugin:store|get', { path: 'settings.json', key: 'dictation-history', revisions: true, known: revision }],
      [
        'plugin:store|set',
        { path: 'settings.json', key: 'dictation-history', base: revision, revisions: true, parts: [{ items: [record] }, { from: 0, to: 99 }] },
      ],
    ]);
    expect(fileOf(hub)).toEqual([record, ...entries(99)]);
    expect(p.removed).toEqual(['audio-1099.webm']);
  });

  test('a list the settings window changed after start-up is the one the dictation builds on', async () => {
    const hub = standIn({ disk: { 'settings.json': stored } });
    const overlay = openStore('settings.json', () => pageBridge(hub, 'main'));
    const settings = openStore('settings.json', () => pageBridge(hub, 'settings'));
    await readSetting(overlay, 'dictation-history');
    // The history page deleted the newest entry meanwhile.
    await writeSetting(settings, 'dictation-history', entries(100).slice(1));
    const p = ports();
    expect(await saveHistoryEntry(p, overlay, fresh)).toBe('saved');
    expect(fileOf(hub)).toEqual([record, ...entries(100).slice(1)]);
    expect(p.removed).toEqual([]);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { createDiagnosticsLog, formatDiagnostics, redactDiagnosticText, type DiagnosticEntry } from './diagnostics';
import { openStore, type StoreHandle } from './store';
import { pageBridge, standIn } from './testing/harness';

const T0 = Date.UTC(2026, 0, 5, 14, 3, 7, 123);

function setup(now = () => T0) {
  const hub = standIn();
  const warn = vi.fn();
  const log = createDiagnosticsLog({ openStore: () => openStore('diagnostics.json', () => pageBridge(hub, 'main')), now, warn });
  return { hub, warn, log, stored: () => hub.store('diagnostics.json').get('entries') as DiagnosticEntry[] };
}

describe('redactDiagnosticText', () => {
  it.each([
    ['OpenAI key with hyphen', 'key sk-proj-abcdEFGH1234 rejected', 'key sk-… rejected'],
    ['Anthropic key', 'x-api-key: sk-ant-api03-AbCdEfGh_ij-kl', 'x-api-key: sk-…'],
    ['Groq key with underscore becomes hyphen', 'gsk_ABCDEFGH12345678 invalid', 'gsk-… invalid'],
    ['restricted key', 'rk_live_12345678', 'rk-…'],
    ['gateway key', '(sv-abcdefgh)', '(sv-…)'],
    ['prefix followed by only 7 key characters stays', 'sk-abcdefg', 'sk-abcdefg'],
    ['prefix inside a word stays', 'task-abcdefghijk and risk_12345678901', 'task-abcdefghijk and risk_12345678901'],
    ['prefix after a digit stays', '9sk-abcdefghijk', '9sk-abcdefghijk'],
    ['Google key', 'API key AIzaSyA1234567890abcdef not valid', 'API key AIza… not valid'],
    ['Google prefix with too short a tail stays', 'AIza123456789', 'AIza123456789'],
    ['Google prefix in lower case stays', 'aizaSyA1234567890abcdef', 'aizaSyA1234567890abcdef'],
    ['Bearer token', 'Authorization: Bearer abc.def-123', 'Authorization: Bearer …'],
    ['bearer in lower case keeps word and blank', 'got bearer xyz123 back', 'got bearer … back'],
    ['key parameter keeps the next parameter', 'GET https://h/v1?key=SECRET&alt=sse failed', 'GET https://h/v1?key=…&alt=sse failed'],
    ['key parameter after &', 'https://h/?a=1&KEY=abc def', 'https://h/?a=1&KEY=… def'],
    ['whitespace runs collapse and trim', '  line1\n\tline2   line3 \r\n', 'line1 line2 line3'],
    ['absent value', undefined, ''],
    ['number', 503, '503'],
    ['object without a text form', Object.create(null), '[object Object]'],
    [
      'object whose toString throws',
      {
        toString() {
          throw new Error('no text');
        },
      },
      '[object Object]',
    ],
  ])('%s', (_name, input, expected) => {
    expect(redactDiagnosticText(input)).toBe(expected);
  });

  it('cuts to 500 units without leaving half a surrogate pair', () => {
    expect(redactDiagnosticText('a'.repeat(600))).toBe('a'.repeat(500));
    const cut = redactDiagnosticText('a'.repeat(499) + '😀' + 'b');
    expect(cut).toBe('a'.repeat(499));
  });
});

describe('logDiagnostic', () => {
  it('stores the entry with its fields in order, leaving out an empty provider and a 0 status', async () => {
    const { log, stored } = setup();
    await log.logDiagnostic({ area: 'stt', provider: 'groq', status: 503, message: new Error('HTTP 503') });
    await log.logDiagnostic({ area: 'overlay', provider: '', status: 0, message: 'No monitor found' });
    await log.logDiagnostic({ area: 'dictation', message: new Error() });
    await log.logDiagnostic({ area: 'microphone' });
    const entries = stored();
    expect(entries).toEqual([
      { at: '2026-01-05T14:03:07.123Z', area: 'stt', provider: 'groq', status: 503, message: 'HTTP 503' },
      { at: '2026-01-05T14:03:07.123Z', area: 'overlay', message: 'No monitor found' },
      { at: '2026-01-05T14:03:07.123Z', area: 'dictation', message: '' },
      { at: '2026-01-05T14:03:07.123Z', area: 'microphone', message: '' },
    ]);
    expect(Object.keys(entries[0])).toEqual(['at', 'area', 'provider', 'status', 'message']);
  });

  it('takes the time at the call, not when the write happens', async () => {
    let now = T0;
    const { log, stored } = setup(() => now);
    const done = log.logDiagnostic({ area: 'stt', message: 'first' });
    now += 60_000;
    await done;
    expect(stored()[0].at).toBe('2026-01-05T14:03:07.123Z');
  });

  it('keeps the newest 200 of 205 appends, in call order', async () => {
    const { log, stored, hub } = setup();
    const calls = Array.from({ length: 205 }, (_, i) => log.logDiagnostic({ area: 'refine', message: `m${i}` }));
    await Promise.all(calls);
    const messages = stored().map((e) => e.message);
    expect(messages).toHaveLength(200);
    expect(messages[0]).toBe('m5');
    expect(messages[199]).toBe('m204');
    expect(hub.disk.get('diagnostics.json')?.entries).toHaveLength(200);
  });

  it('never rejects when the store fails, warns, and goes on with the next write', async () => {
    const { log, hub, warn, stored } = setup();
    hub.fail('plugin:store|save', 'disk full');
    await expect(log.logDiagnostic({ area: 'stt', message: 'lost' })).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith('Diagnostics not saved:', 'disk full');
    hub.fail('plugin:store|save', undefined);
    hub.store('diagnostics.json').set('entries', []);
    await log.logDiagnostic({ area: 'stt', message: 'kept' });
    expect(stored().map((e) => e.message)).toEqual(['kept']);
  });

  it('treats a stored value that is not a list as an empty log', async () => {
    const { log, hub, stored } = setup();
    hub.store('diagnostics.json').set('entries', { broken: true });
    await log.logDiagnostic({ area: 'stt', message: 'x' });
    expect(stored()).toHaveLength(1);
  });
});

describe('readDiagnostics and clearDiagnostics', () => {
  it('reads nothing before anything was logged and sees other windows after a reload', async () => {
    const { log, hub } = setup();
    expect(await log.readDiagnostics()).toEqual([]);
    const other = createDiagnosticsLog({
      openStore: () => openStore('diagnostics.json', () => pageBridge(hub, 'settings')),
      now: () => T0,
      warn: () => undefined,
    });
    await other.logDiagnostic({ area: 'question', message: 'from overlay' });
    expect((await log.readDiagnostics()).map((e) => e.message)).toEqual(['from overlay']);
  });

  it('never fails: a failed reload or read gives what is there, or nothing', async () => {
    const { log, hub } = setup();
    await log.logDiagnostic({ area: 'stt', message: 'x' });
    hub.fail('plugin:store|reload', 'gone');
    expect(await log.readDiagnostics()).toHaveLength(1);
    hub.fail('plugin:store|get', 'gone');
    expect(await log.readDiagnostics()).toEqual([]);
  });

  it('clear saves an empty list and passes a store failure on', async () => {
    const { log, hub } = setup();
    await log.logDiagnostic({ area: 'stt', message: 'x' });
    await log.clearDiagnostics();
    expect(hub.disk.get('diagnostics.json')).toEqual({ entries: [] });
    hub.fail('plugin:store|set', 'nope');
    await expect(log.clearDiagnostics()).rejects.toBe('nope');
  });

  it('opens one store handle per page', async () => {
    const hub = standIn();
    const open = vi.fn(() => openStore('diagnostics.json', () => pageBridge(hub, 'main')));
    const log = createDiagnosticsLog({ openStore: open as () => StoreHandle, now: () => T0, warn: () => undefined });
    await log.logDiagnostic({ area: 'stt', message: 'a' });
    await log.readDiagnostics();
    await log.clearDiagnostics();
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe('formatDiagnostics', () => {
  const entry = (i: number, extra: Partial<DiagnosticEntry> = {}): DiagnosticEntry => ({
    at: `2026-01-05T14:03:0${i}.123Z`,
    area: 'stt',
    message: `m${i}`,
    ...extra,
  });

  it.each([
    ['provider and status', entry(7, { provider: 'groq', status: 503, message: 'HTTP 503' }), '2026-01-05 14:03:07 stt/groq 503: HTTP 503'],
    ['neither provider nor status', entry(7, { area: 'overlay', message: 'No monitor found' }), '2026-01-05 14:03:07 overlay: No monitor found'],
    ['status only', entry(1, { status: 402 }), '2026-01-05 14:03:01 stt 402: m1'],
  ])('one line with %s', (_n, e, line) => {
    expect(formatDiagnostics([e])).toBe(line);
  });

  it('gives the last entries oldest first, joined without a trailing line break', () => {
    const list = [1, 2, 3, 4, 5].map((i) => entry(i));
    expect(formatDiagnostics(list, 20).split('\n')).toHaveLength(5);
    expect(formatDiagnostics(list, 2)).toBe('2026-01-05 14:03:04 stt: m4\n2026-01-05 14:03:05 stt: m5');
    expect(formatDiagnostics([])).toBe('');
    expect(formatDiagnostics(list, 0)).toBe('');
  });

  it('defaults to the last 30', () => {
    const list = Array.from({ length: 40 }, (_, i) => ({ ...entry(0), message: `m${i}` }));
    const lines = formatDiagnostics(list).split('\n');
    expect(lines).toHaveLength(30);
    expect(lines[0]).toMatch(/: m10$/);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { memoryStore } from '../shell/testing/memoryStore';
import { setBridge } from '../shell/bridge';
import { settingsStore } from '../shell/store';
import { pageBridge, standIn } from '../shell/testing/harness';
import { lazyInvoke, migrateApiKeys, readApiKey, saveApiKey, type InvokeCommand } from './keys';

/** A keyring behind the secret commands, with scripted failures per command and name. */
function fakeKeyring(initial: Record<string, string> = {}) {
  const secrets = new Map(Object.entries(initial));
  const calls: string[] = [];
  const failures = new Map<string, string>(); // "command name" -> error text
  const invoke: InvokeCommand = async (command, args) => {
    const name = String(args.name);
    calls.push(`${command} ${name}`);
    const failure = failures.get(`${command} ${name}`) ?? failures.get(command);
    if (failure !== undefined) throw failure; // the bridge rejects with the error text itself
    switch (command) {
      case 'secret_get':
        return secrets.get(name) ?? null;
      case 'secret_set':
        secrets.set(name, String(args.value));
        return null;
      case 'secret_delete':
        secrets.delete(name);
        return null;
      default:
        throw `unknown command ${command}`;
    }
  };
  return { secrets, calls, failures, invoke };
}

describe('readApiKey', () => {
  it.each([
    ['the keyring value, trimmed', { 'groq-api-key': '  gsk_1 \n' }, {}, 'gsk_1'],
    ['the keyring over a plain copy', { 'groq-api-key': 'gsk_ring' }, { 'groq-api-key': 'gsk_plain' }, 'gsk_ring'],
    ['a blank keyring value as absent', { 'groq-api-key': '   ' }, { 'groq-api-key': 'gsk_plain ' }, 'gsk_plain'],
    ['the plain copy, trimmed', {}, { 'groq-api-key': 'gsk_plain ' }, 'gsk_plain'],
    ['"" with neither', {}, {}, ''],
    ['"" for a plain copy that is not text', {}, { 'groq-api-key': 42 }, ''],
  ])('answers %s', async (_name, secrets, settings, expected) => {
    const ring = fakeKeyring(secrets);
    expect(await readApiKey(memoryStore(settings), 'groq', ring.invoke)).toBe(expected);
    expect(ring.calls).toEqual(['secret_get groq-api-key']);
  });

  it('falls back to the plain copy when the keyring is unreachable', async () => {
    const ring = fakeKeyring();
    ring.failures.set('secret_get', 'Cannot autolaunch D-Bus without X11 $DISPLAY');
    expect(await readApiKey(memoryStore({ 'openai-api-key': 'sk-x' }), 'openai', ring.invoke)).toBe('sk-x');
  });

  it('asks only the keyring for an id outside the six providers: no installation kept a plain copy of it', async () => {
    const ring = fakeKeyring({ 'mistral-api-key': 'm-ring' });
    const store = memoryStore({ 'mistral-api-key': 'm-plain' });
    expect(await readApiKey(store, 'mistral', ring.invoke)).toBe('m-ring');
    expect(await readApiKey(store, 'other', ring.invoke)).toBe('');
    expect(store.log).toEqual([]);
  });

  it('passes a failing settings store on', async () => {
    const store = memoryStore();
    store.get = () => Promise.reject(new Error('settings unreadable'));
    await expect(readApiKey(store, 'groq', fakeKeyring().invoke)).rejects.toThrow('settings unreadable');
  });
});

describe('saveApiKey', () => {
  it('stores the trimmed key and drops the plain copy', async () => {
    const ring = fakeKeyring();
    const store = memoryStore({ 'groq-api-key': 'old', other: 1 });
    await saveApiKey(store, 'groq', '  gsk_new  ', ring.invoke);
    expect(ring.secrets.get('groq-api-key')).toBe('gsk_new');
    expect(store.saves).toEqual([{ other: 1 }]);
    expect(await readApiKey(store, 'groq', ring.invoke)).toBe('gsk_new');
  });

  it('writes nothing in plain and fails with the keyring text when the key is refused', async () => {
    const ring = fakeKeyring();
    ring.failures.set('secret_set', 'The name org.freedesktop.secrets was not provided by any .service files');
    const store = memoryStore({ 'groq-api-key': 'old' });
    await expect(saveApiKey(store, 'groq', 'gsk_new', ring.invoke)).rejects.toThrow(
      'The name org.freedesktop.secrets was not provided by any .service files',
    );
    expect(store.data.get('groq-api-key')).toBe('old');
    expect(store.saves).toEqual([]);
  });

  it('an empty value deletes the credential and the plain copy', async () => {
    const ring = fakeKeyring({ 'gemini-api-key': 'AIza1' });
    const store = memoryStore({ 'gemini-api-key': 'AIza0' });
    await saveApiKey(store, 'gemini', '   ', ring.invoke);
    expect(ring.calls).toEqual(['secret_delete gemini-api-key']);
    expect(ring.secrets.size).toBe(0);
    expect(store.saves).toEqual([{}]);
    expect(await readApiKey(store, 'gemini', ring.invoke)).toBe('');
  });

  it('an empty value whose delete fails still drops the plain copy, then fails with the keyring text', async () => {
    const ring = fakeKeyring({ 'gemini-api-key': 'AIza1' });
    ring.failures.set('secret_delete', 'Keyring is locked');
    const store = memoryStore({ 'gemini-api-key': 'AIza0' });
    await expect(saveApiKey(store, 'gemini', '', ring.invoke)).rejects.toThrow('Keyring is locked');
    expect(store.saves).toEqual([{}]);
    expect(ring.secrets.get('gemini-api-key')).toBe('AIza1');
  });
});

describe('migrateApiKeys', () => {
  it('moves trimmed plain copies in key order and saves once', async () => {
    const ring = fakeKeyring();
    const store = memoryStore({ 'sottovox-api-key': 'sv1', 'groq-api-key': 'gsk_1 ', 'anthropic-api-key': '  ', keep: true });
    expect(await migrateApiKeys(store, ring.invoke)).toBe(2);
    expect(ring.calls).toEqual([
      'secret_get groq-api-key',
      'secret_set groq-api-key',
      'secret_get groq-api-key',
      'secret_get sottovox-api-key',
      'secret_set sottovox-api-key',
      'secret_get sottovox-api-key',
    ]);
    expect(Object.fromEntries(ring.secrets)).toEqual({ 'groq-api-key': 'gsk_1', 'sottovox-api-key': 'sv1' });
    expect(store.saves).toEqual([{ 'anthropic-api-key': '  ', keep: true }]);
  });

  it('never overwrites a key already in the keyring; it only removes the plain copy', async () => {
    const ring = fakeKeyring({ 'openai-api-key': 'sk-new' });
    const store = memoryStore({ 'openai-api-key': 'sk-old' });
    expect(await migrateApiKeys(store, ring.invoke)).toBe(1);
    expect(ring.secrets.get('openai-api-key')).toBe('sk-new');
    expect(ring.calls).toEqual(['secret_get openai-api-key']);
    expect(store.saves).toEqual([{}]);
  });

  it('keeps the plain copy when the keyring gives back something else', async () => {
    const ring = fakeKeyring();
    const invoke: InvokeCommand = async (command, args) =>
      command === 'secret_get' && ring.calls.includes(`secret_set ${String(args.name)}`) ? 'mangled' : ring.invoke(command, args);
    const store = memoryStore({ 'groq-api-key': 'gsk_1', 'openai-api-key': 'sk-1' });
    expect(await migrateApiKeys(store, invoke)).toBe(0);
    expect(store.data.get('groq-api-key')).toBe('gsk_1');
    expect(store.saves).toEqual([]);
  });

  it('stops at a rejected command without saving, leaving later copies in place', async () => {
    const ring = fakeKeyring();
    ring.failures.set('secret_set openai-api-key', 'Keyring is locked');
    const store = memoryStore({ 'groq-api-key': 'gsk_1', 'openai-api-key': 'sk-1', 'gemini-api-key': 'AIza1' });
    expect(await migrateApiKeys(store, ring.invoke)).toBe(1);
    expect([...store.data.keys()].sort()).toEqual(['gemini-api-key', 'openai-api-key']);
    expect(store.saves).toEqual([]);
    expect(ring.calls).not.toContain('secret_get gemini-api-key');
  });

  it('stops when the first look-up is rejected', async () => {
    const ring = fakeKeyring();
    ring.failures.set('secret_get', 'no keyring');
    const store = memoryStore({ 'groq-api-key': 'gsk_1' });
    expect(await migrateApiKeys(store, ring.invoke)).toBe(0);
    expect(store.data.get('groq-api-key')).toBe('gsk_1');
  });

  it('sends nothing when there are no plain copies', async () => {
    const ring = fakeKeyring();
    expect(await migrateApiKeys(memoryStore(), ring.invoke)).toBe(0);
    expect(ring.calls).toEqual([]);
  });
});

describe('lazyInvoke', () => {
  it('loads the bridge on the first call only, and again after a failed load', async () => {
    const bridge = vi.fn<InvokeCommand>(async () => 'ok');
    const load = vi
      .fn<() => Promise<InvokeCommand>>()
      .mockRejectedValueOnce(new Error('not ready'))
      .mockResolvedValue(bridge);
    const invoke = lazyInvoke(load);
    expect(load).not.toHaveBeenCalled();
    await expect(invoke('secret_get', { name: 'groq-api-key' })).rejects.toThrow('not ready');
    expect(await invoke('secret_get', { name: 'groq-api-key' })).toBe('ok');
    expect(await invoke('secret_get', { name: 'openai-api-key' })).toBe('ok');
    expect(load).toHaveBeenCalledTimes(2);
    expect(bridge).toHaveBeenCalledWith('secret_get', { name: 'openai-api-key' });
  });
});

describe('page wiring', () => {
  it("reads through the page's own bridge by default: the keyring first, then the settings file", async () => {
    const hub = standIn({ disk: { 'settings.json': { 'openai-api-key': { value: ' sk-plain ' } } } });
    hub.handle('secret_get', (args) => (args.name === 'groq-api-key' ? ' gsk-from-keyring ' : null));
    const before = setBridge(pageBridge(hub, 'settings'));
    try {
      expect(await readApiKey(settingsStore, 'groq')).toBe('gsk-from-keyring');
      expect(await readApiKey(settingsStore, 'openai')).toBe('sk-plain');
      expect(hub.callsOf('secret_get').map((c) => [c.label, c.args])).toEqual([
        ['settings', { name: 'groq-api-key' }],
        ['settings', { name: 'openai-api-key' }],
      ]);
    } finally {
      setBridge(before);
    }
  });
});

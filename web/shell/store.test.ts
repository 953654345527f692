import { describe, expect, it } from 'vitest';
import { deleteSetting, openStore, readSetting, sameJson, setSetting, spliceParts, writeSetting } from './store';
import { pageBridge, standIn } from './testing/harness';

describe('store handles', () => {
  it('share one state per file across windows, before any save', async () => {
    const hub = standIn();
    const inSettings = openStore('settings.json', () => pageBridge(hub, 'settings'));
    const inOverlay = openStore('settings.json', () => pageBridge(hub, 'main'));
    await inSettings.set('overlay-opacity', { value: 0.5 });
    expect(await inOverlay.get('overlay-opacity')).toEqual({ value: 0.5 });
    expect(hub.disk.get('settings.json')).toBeUndefined();
    await inOverlay.save();
    expect(hub.disk.get('settings.json')).toEqual({ 'overlay-opacity': { value: 0.5 } });
  });

  it('load the file once, lazily, and pass the file name with every operation', async () => {
    const hub = standIn({ disk: { 'settings.json': { 'live-preview': { value: true } } } });
    const bridge = pageBridge(hub, 'main');
    const store = openStore('settings.json', () => bridge);
    expect(hub.calls).toEqual([]);
    expect(await store.get('live-preview')).toEqual({ value: true });
    expect(await store.get('missing')).toBeUndefined();
    expect(await store.delete('live-preview')).toBe(true);
    expect(await store.delete('live-preview')).toBe(false);
    expect(hub.calls.map((c) => [c.name, c.args])).toEqual([
      ['plugin:store|load', { path: 'settings.json' }],
      ['plugin:store|get', { path: 'settings.json', key: 'live-preview', revisions: true, known: null }],
      ['plugin:store|get', { path: 'settings.json', key: 'missing', revisions: true, known: null }],
      ['plugin:store|delete', { path: 'settings.json', key: 'live-preview' }],
      ['plugin:store|delete', { path: 'settings.json', key: 'live-preview' }],
    ]);
  });

  it('tries the load again after a failed one', async () => {
    const hub = standIn();
    const store = openStore('settings.json', () => pageBridge(hub, 'main'));
    hub.fail('plugin:store|load', 'disk on fire');
    await expect(store.get('x')).rejects.toBe('disk on fire');
    hub.fail('plugin:store|load', undefined);
    expect(await store.get('x')).toBeUndefined();
  });

  it('reload replaces the shared state with the saved file', async () => {
    const hub = standIn({ disk: { 'diagnostics.json': { entries: [] } } });
    const store = openStore('diagnostics.json', () => pageBridge(hub, 'settings'));
    await store.set('entries', [1]);
    await store.reload();
    expect(await store.get('entries')).toEqual([]);
  });
});

describe('settings values', () => {
  it.each([
    ['absent key', undefined, undefined],
    ['wrapper without a value', {}, undefined],
    ['plain value left unwrapped', 'de', undefined],
    ['stored value', { value: 'de' }, 'de'],
    ['stored false', { value: false }, false],
  ])('%s reads as %j', async (_name, stored, expected) => {
    const hub = standIn();
    const store = openStore('settings.json', () => pageBridge(hub, 'main'));
    if (stored !== undefined) hub.store('settings.json').set('live-preview', stored);
    expect(await readSetting(store, 'live-preview')).toEqual(expected);
  });

  it('are written whole as {value} and saved, in that order', async () => {
    const hub = standIn();
    const store = openStore('settings.json', () => pageBridge(hub, 'settings'));
    const written = await writeSetting(store, 'app-language', 'de');
    expect(written).toEqual({ value: 'de' });
    expect(hub.calls.slice(1).map((c) => c.name)).toEqual(['plugin:store|set', 'plugin:store|save']);
    expect(hub.disk.get('settings.json')).toEqual({ 'app-language': { value: 'de' } });
  });

  it('are set whole as {value} without saving, and removed without saving, until the caller saves', async () => {
    const hub = standIn({ disk: { 'settings.json': { 'groq-api-key': { value: 'gsk_old' } } } });
    const store = openStore('settings.json', () => pageBridge(hub, 'main'));
    expect(await setSetting(store, 'selected-model', 'm1')).toEqual({ value: 'm1' });
    expect(await deleteSetting(store, 'groq-api-key')).toBe(true);
    expect(await deleteSetting(store, 'openai-api-key')).toBe(false);
    expect(await readSetting(store, 'selected-model')).toBe('m1');
    expect(hub.disk.get('settings.json')).toEqual({ 'groq-api-key': { value: 'gsk_old' } });
    await store.save();
    expect(hub.disk.get('settings.json')).toEqual({ 'selected-model': { value: 'm1' } });
  });

  it('a failed save rejects the writer', async () => {
    const hub = standIn();
    const store = openStore('settings.json', () => pageBridge(hub, 'settings'));
    hub.fail('plugin:store|save', 'read-only file system');
    await expect(writeSetting(store, 'app-language', 'de')).rejects.toBe('read-only file system');
  });
});

describe('large lists kept by the page', () => {
  const entries = (n: number, from = 0) => Array.from({ length: n }, (_, i) => ({ timestamp: 1000 - from - i, text: `t${from + i}` }));
  const storeCalls = (hub: ReturnType<typeof standIn>) =>
    hub.calls.filter((c) => c.name === 'plugin:store|get' || c.name === 'plugin:store|set').map((c) => [c.name.slice(13), c.args]);

  it('are kept from their first read on: later reads only check them', async () => {
    const list = entries(100);
    const hub = standIn({ disk: { 'settings.json': { 'dictation-history': { value: list } } } });
    const store = openStore('settings.json', () => pageBridge(hub, 'main'));
    for (let i = 0; i < 3; i++) {
      const read = await readSetting<typeof list>(store, 'dictation-history');
      expect(read).toEqual(list);
      // A reader's list is its own; an element of a kept list cannot be changed behind the store.
      read!.unshift({ timestamp: 0, text: 'only in this reader' });
      expect(() => {
        read![1].text = 'changed by a reader';
      }).toThrow(TypeError);
    }
    const gets = hub.calls.filter((c) => c.name === 'plugin:store|get').map((c) => c.args);
    expect(gets).toEqual([
      { path: 'settings.json', key: 'dictation-history', revisions: true, known: null },
      { path: 'settings.json', key: 'dictation-history', revisions: true, known: gets[1].known },
      { path: 'settings.json', key: 'dictation-history', revisions: true, known: gets[1].known },
    ]);
    expect(typeof gets[1].known).toBe('number');
  });

  it('a short value is read whole every time and not kept', async () => {
    const hub = standIn({ disk: { 'settings.json': { 'dictation-history': { value: entries(63) } } } });
    const store = openStore('settings.json', () => pageBridge(hub, 'main'));
    await readSetting(store, 'dictation-history');
    const again = await readSetting<Array<{ text: string }>>(store, 'dictation-history');
    again![0].text = 'a short list is the reader\'s own';
    const gets = hub.calls.filter((c) => c.name === 'plugin:store|get').map((c) => c.args.known);
    expect(gets).toEqual([null, null]);
  });

  it('are written as the change to the kept list; every window reads the whole new list', async () => {
    const list = entries(100);
    const hub = standIn({ disk: { 'settings.json': { 'dictation-history': { value: list } } } });
    const overlay = openStore('settings.json', () => pageBridge(hub, 'main'));
    const kept = (await readSetting<typeof list>(overlay, 'dictation-history'))!;
    const next = [{ timestamp: 2000, text: 'new' }, ...kept.slice(0, 99)];
    next[50] = { ...next[50], text: 'audio released' };
    await writeSetting(overlay, 'dictation-history', next);
    const sets = storeCalls(hub).filter(([name]) => name === 'set');
    expect(sets).toEqual([
      [
        'set',
        {
          path: 'settings.json',
          key: 'dictation-history',
          base: expect.any(Number),
          revisions: true,
          parts: [{ items: [next[0]] }, { from: 0, to: 49 }, { items: [next[50]] }, { from: 50, to: 99 }],
        },
      ],
    ]);
    const settings = openStore('settings.json', () => pageBridge(hub, 'settings'));
    expect(await readSetting(settings, 'dictation-history')).toEqual(next);
    expect(hub.disk.get('settings.json')).toEqual({ 'dictation-history': { value: next } });
    // The writer's next read is checked against what it wrote.
    expect(await readSetting(overlay, 'dictation-history')).toEqual(next);
    expect(storeCalls(hub).at(-1)).toEqual(['get', { path: 'settings.json', key: 'dictation-history', revisions: true, known: expect.any(Number) }]);
  });

  it('give way to what another window stored: its list is read, and a write made from an old copy is sent whole', async () => {
    const hub = standIn({ disk: { 'settings.json': { 'dictation-history': { value: entries(100) } } } });
    const overlay = openStore('settings.json', () => pageBridge(hub, 'main'));
    const settings = openStore('settings.json', () => pageBridge(hub, 'settings'));
    const old = (await readSetting<unknown[]>(overlay, 'dictation-history'))!;
    const shorter = entries(80, 20);
    await writeSetting(settings, 'dictation-history', shorter);
    expect(await readSetting(overlay, 'dictation-history')).toEqual(shorter);

    // A write derived from an old copy (made before the other window's change): the last set wins, whole.
    const stale = openStore('settings.json', () => pageBridge(hub, 'answer'));
    await readSetting(stale, 'dictation-history');
    await writeSetting(settings, 'dictation-history', entries(90, 10));
    const mine = [{ timestamp: 5, text: 'mine' }, ...old];
    await writeSetting(stale, 'dictation-history', mine);
    expect(await readSetting(settings, 'dictation-history')).toEqual(mine);
    expect(hub.disk.get('settings.json')).toEqual({ 'dictation-history': { value: mine } });
  });
});

describe('spliceParts', () => {
  const a = { t: 1 };
  const b = { t: 2 };
  const c = { t: 3 };
  const d = { t: 4 };
  it.each([
    ['one new first, the oldest dropped', [a, b, c, d], [{ t: 0 }, a, b, c], [{ items: [{ t: 0 }] }, { from: 0, to: 3 }]],
    ['one taken out of the middle', [a, b, c, d], [a, c, d], [{ from: 0, to: 1 }, { from: 2, to: 4 }]],
    ['one changed in place', [a, b, c, d], [a, { t: 2, x: 1 }, c, d], [{ from: 0, to: 1 }, { items: [{ t: 2, x: 1 }] }, { from: 2, to: 4 }]],
    ['keys in another order are another text', [{ x: 1, y: 2 }], [{ y: 2, x: 1 }], undefined],
    ['nothing kept', [a], [b], undefined],
    ['an element that JSON cannot write', [a], [a, undefined], undefined],
  ])('%s', (_name, kept, next, parts) => {
    expect(spliceParts(kept, next)).toEqual(parts);
  });

  it.each([
    [1, 1, true],
    [{ a: [1, 'x', null] }, { a: [1, 'x', null] }, true],
    [{ a: 1, b: undefined }, { a: 1 }, false],
    [Number.NaN, Number.NaN, false],
    [new Date(0), new Date(0), false],
  ])('sameJson(%j, %j) is %s', (x, y, same) => {
    expect(sameJson(x, y)).toBe(same);
  });
});

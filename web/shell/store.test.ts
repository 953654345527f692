import { describe, expect, it } from 'vitest';
import { deleteSetting, openStore, readSetting, setSetting, writeSetting } from './store';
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
      ['plugin:store|get', { path: 'settings.json', key: 'live-preview' }],
      ['plugin:store|get', { path: 'settings.json', key: 'missing' }],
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

import { describe, expect, it } from 'vitest';
import { pageBridge, standIn } from './testing/harness';
import { createUpdater, type DownloadEvent } from './updater';

const CHANGELOG = { title: { de: 'Neu', en: 'New' }, de: ['A'], en: ['A'] };
const OFFER = {
  rid: 3,
  version: '1.16.0',
  currentVersion: '1.15.8',
  date: '2026-12-01T12:00:00Z',
  body: '- Fix A',
  changelog: CHANGELOG,
  rawJson: { version: '1.16.0', notes: '- Fix A', changelog: CHANGELOG },
};

/** A hub whose updater offers OFFER and reports a 10-byte download in two chunks. */
function updaterHub() {
  const hub = standIn();
  const installed: number[] = [];
  hub.handle('plugin:updater|check', () => OFFER);
  const download = (a: Record<string, unknown>, label: string) => {
    const name = String(a.progressEvent ?? 'updater-download-progress');
    hub.deliver(name, { event: 'Started', data: { contentLength: 10 } }, label);
    hub.deliver(name, { event: 'Progress', data: { chunkLength: 4 } }, label);
    hub.deliver(name, { event: 'Progress', data: { chunkLength: 6 } }, label);
    hub.deliver(name, { event: 'Finished' }, label);
  };
  hub.handle('plugin:updater|download', download);
  hub.handle('plugin:updater|install', (a) => void installed.push(Number(a.rid)));
  hub.handle('plugin:updater|download_and_install', (a, label) => {
    download(a, label);
    installed.push(Number(a.rid));
  });
  return { hub, installed };
}

describe('updater', () => {
  it('answers the offered update with its fields, or null when the version is current', async () => {
    const { hub } = updaterHub();
    const updater = createUpdater(() => pageBridge(hub, 'settings'));
    const update = await updater.check();
    expect(update).toMatchObject(OFFER);
    hub.handle('plugin:updater|check', () => null);
    expect(await updater.check()).toBeNull();
  });

  it('fills what a manifest left out without inventing a date', async () => {
    const { hub } = updaterHub();
    hub.handle('plugin:updater|check', () => ({ rid: 1, version: '2.0.0', currentVersion: '1.0.0', date: null, body: '', changelog: null, rawJson: {} }));
    const update = await createUpdater(() => pageBridge(hub, 'settings')).check();
    expect(update).toMatchObject({ date: null, body: '', changelog: null, rawJson: {} });
  });

  it.each([
    ['no version', { ...OFFER, version: '' }, 'The update check answered no version'],
    ['no update id', { ...OFFER, rid: undefined }, 'The update check answered no update id'],
    ['no object', 'yes', 'The update check answered no update object'],
  ])('refuses an answer with %s', async (_what, answer, message) => {
    const { hub } = updaterHub();
    hub.handle('plugin:updater|check', () => answer);
    await expect(createUpdater(() => pageBridge(hub, 'settings')).check()).rejects.toThrow(message);
  });

  it('rejects with the service error text of a failed check', async () => {
    const { hub } = updaterHub();
    hub.fail('plugin:updater|check', 'Update check failed: the server answered with status 500');
    await expect(createUpdater(() => pageBridge(hub, 'settings')).check()).rejects.toBe(
      'Update check failed: the server answered with status 500',
    );
  });

  it.each(['download', 'downloadAndInstall'] as const)('%s reports every progress step in order for its update', async (method) => {
    const { hub, installed } = updaterHub();
    const update = (await createUpdater(() => pageBridge(hub, 'settings')).check())!;
    const seen: DownloadEvent[] = [];
    await update[method]((e) => seen.push(e));
    expect(seen).toEqual([
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 4 } },
      { event: 'Progress', data: { chunkLength: 6 } },
      { event: 'Finished' },
    ]);
    const call = hub.calls.at(-1)!;
    expect(call.args).toEqual({ rid: 3, progressEvent: expect.stringMatching(/^updater-download-progress-/) });
    expect(installed).toEqual(method === 'download' ? [] : [3]);
  });

  it('install names the update that the check found', async () => {
    const { hub, installed } = updaterHub();
    const update = (await createUpdater(() => pageBridge(hub, 'settings')).check())!;
    await update.download();
    await update.install();
    expect(hub.callsOf('plugin:updater|download')[0].args).toEqual({ rid: 3 });
    expect(installed).toEqual([3]);
  });

  it('keeps the progress of two downloads apart and stops listening when a download ends', async () => {
    const { hub } = updaterHub();
    const bridge = pageBridge(hub, 'settings');
    const update = (await createUpdater(() => bridge).check())!;
    const first: DownloadEvent[] = [];
    const second: DownloadEvent[] = [];
    await update.download((e) => first.push(e));
    await update.download((e) => second.push(e));
    const [a, b] = hub.callsOf('plugin:updater|download').map((c) => String(c.args.progressEvent));
    expect(a).not.toBe(b);
    expect(first).toHaveLength(4);
    expect(second).toHaveLength(4);
    hub.deliver(a, { event: 'Finished' }, 'settings');
    expect(first).toHaveLength(4);
  });

  it('rejects a refused download with its text, after the progress it saw, and stops listening', async () => {
    const { hub } = updaterHub();
    hub.handle('plugin:updater|download_and_install', (a, label) => {
      hub.deliver(String(a.progressEvent), { event: 'Started', data: { contentLength: null } }, label);
      throw 'the signature does not match the update';
    });
    const update = (await createUpdater(() => pageBridge(hub, 'settings')).check())!;
    const seen: DownloadEvent[] = [];
    await expect(update.downloadAndInstall((e) => seen.push(e))).rejects.toBe('the signature does not match the update');
    expect(seen).toEqual([{ event: 'Started', data: { contentLength: null } }]);
    hub.deliver(String(hub.calls.at(-1)!.args.progressEvent), { event: 'Finished' }, 'settings');
    expect(seen).toHaveLength(1);
  });
});

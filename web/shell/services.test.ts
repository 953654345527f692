import { describe, expect, it } from 'vitest';
import { base64ToBytes, bytesToBase64, createAppInfo, createClipboard, createLocalFiles, createOpener } from './services';
import { pageBridge, standIn } from './testing/harness';

describe('shell services', () => {
  it('write, append and read local files as bytes', async () => {
    const hub = standIn();
    const files = createLocalFiles(() => pageBridge(hub, 'main'));
    await files.writeFile('audio-1.webm', new Uint8Array([0, 1, 2]));
    await files.writeFile('audio-1.webm', new Uint8Array([255]), { append: true });
    expect(Array.from(await files.readFile('audio-1.webm'))).toEqual([0, 1, 2, 255]);
    expect(await files.exists('audio-1.webm')).toBe(true);
    await files.remove('audio-1.webm');
    expect(await files.exists('audio-1.webm')).toBe(false);
    await expect(files.readFile('audio-1.webm')).rejects.toBe('No such file: audio-1.webm');
    expect(hub.calls[0].args).toEqual({ path: 'audio-1.webm', data: 'AAEC', append: false });
  });

  it('round-trip every byte value through base64, also past one chunk', () => {
    const bytes = new Uint8Array(70_000).map((_, i) => (i * 7) % 256);
    expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
  });

  it('reach the clipboard, the opener and the application information', async () => {
    const hub = standIn({ version: '1.15.8' });
    const bridge = () => pageBridge(hub, 'settings');
    const clipboard = createClipboard(bridge);
    await clipboard.writeText('hello');
    expect(await clipboard.readText()).toBe('hello');
    await createOpener(bridge).openUrl('https://example.com/');
    expect(hub.opened).toEqual(['https://example.com/']);
    expect(await createAppInfo(bridge).getVersion()).toBe('1.15.8');
    expect(await createAppInfo(bridge).getName()).toBe('Sottovox');
  });
});

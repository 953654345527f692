// Thin typed wrappers for the shell services the pages use: files in the application's local data
// folder, the clipboard, the URL opener and the application's identity. Each rejects with the
// service's error text.
import { getBridge, type BridgePort } from './bridge';

type BridgeSource = () => BridgePort;

// Bytes travel as base64 text inside the JSON arguments and answers.
const CHUNK = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/**
 * Files in the application's local data folder. Paths are relative to that folder ("audio-1.webm",
 * "recordings/x.webm"); the shell refuses absolute paths and any ".." part.
 */
export interface LocalFiles {
  readFile(path: string): Promise<Uint8Array>;
  /** Creates or replaces the file; with append the bytes go to its end (the file is made if missing). */
  writeFile(path: string, data: Uint8Array, options?: { append?: boolean }): Promise<void>;
  remove(path: string): Promise<void>;
  exists(path: string): Promise<boolean>;
  mkdir(path: string, options?: { recursive?: boolean }): Promise<void>;
}

export function createLocalFiles(bridge: BridgeSource = getBridge): LocalFiles {
  const call = (command: string, args: Record<string, unknown>) => bridge().invoke(`plugin:fs|${command}`, args);
  return {
    async readFile(path) {
      const data = await call('read_file', { path });
      if (typeof data !== 'string') throw `read_file answered no data for ${path}`;
      return base64ToBytes(data);
    },
    async writeFile(path, data, options = {}) {
      await call('write_file', { path, data: bytesToBase64(data), append: options.append === true });
    },
    async remove(path) {
      await call('remove', { path });
    },
    exists: async (path) => (await call('exists', { path })) === true,
    async mkdir(path, options = {}) {
      await call('mkdir', { path, recursive: options.recursive === true });
    },
  };
}

export interface ClipboardService {
  /** The clipboard's text; the empty text when it holds none. */
  readText(): Promise<string>;
  writeText(text: string): Promise<void>;
}

export function createClipboard(bridge: BridgeSource = getBridge): ClipboardService {
  return {
    readText: async () => {
      const text = await bridge().invoke('plugin:clipboard-manager|read_text', {});
      return typeof text === 'string' ? text : '';
    },
    writeText: async (text) => {
      await bridge().invoke('plugin:clipboard-manager|write_text', { text });
    },
  };
}

export interface UrlOpener {
  /** Opens an address with the system's default handler, within the opener's scope. */
  openUrl(url: string): Promise<void>;
}

export function createOpener(bridge: BridgeSource = getBridge): UrlOpener {
  return {
    openUrl: async (url) => {
      await bridge().invoke('plugin:opener|open_url', { url });
    },
  };
}

export interface AppInfo {
  getVersion(): Promise<string>;
  getName(): Promise<string>;
}

export function createAppInfo(bridge: BridgeSource = getBridge): AppInfo {
  const text = async (command: string) => String(await bridge().invoke(`plugin:app|${command}`, {}));
  return {
    getVersion: () => text('version'),
    getName: () => text('name'),
  };
}

export const localFiles: LocalFiles = createLocalFiles();
export const clipboard: ClipboardService = createClipboard();
export const opener: UrlOpener = createOpener();
export const appInfo: AppInfo = createAppInfo();

// The shell's updater as the pages use it: look for an update, then download and install the one
// found. The shell verifies the update's signature before anything is installed; every failure
// rejects with the service's error text.
import { getBridge, type BridgePort } from './bridge';

type BridgeSource = () => BridgePort;

/** The event name the shell uses for download progress when the call names none. */
export const DEFAULT_PROGRESS_EVENT = 'updater-download-progress';

/** One step of a download, as the shell reports it to the calling window. */
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export type DownloadProgress = (event: DownloadEvent) => void;

/** What the update manifest carries besides the updater's own fields, for the release notes. */
export interface UpdateChangelog {
  title?: { de?: string; en?: string };
  de?: string[];
  en?: string[];
}

export interface UpdateInfo {
  /** The shell's handle of the update found by this check. */
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  /** The release notes text of the manifest. */
  body: string;
  changelog: UpdateChangelog | null;
  /** The whole manifest as the shell read it. */
  rawJson: Record<string, unknown>;
}

export interface Update extends UpdateInfo {
  /** Downloads and verifies the update; it is kept by the shell until installed. */
  download(onProgress?: DownloadProgress): Promise<void>;
  /** Installs the downloaded update; the program then restarts. */
  install(): Promise<void>;
  downloadAndInstall(onProgress?: DownloadProgress): Promise<void>;
}

export interface Updater {
  /** The offered update, or null when the installed version is current. */
  check(): Promise<Update | null>;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readUpdate(answer: unknown): UpdateInfo | null {
  if (answer === null || answer === undefined) return null;
  if (!isObject(answer)) throw new Error('The update check answered no update object');
  const { rid, version } = answer;
  if (typeof version !== 'string' || version === '') throw new Error('The update check answered no version');
  if (typeof rid !== 'number' || !Number.isInteger(rid)) throw new Error('The update check answered no update id');
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    rid,
    version,
    currentVersion: text(answer.currentVersion),
    date: typeof answer.date === 'string' && answer.date !== '' ? answer.date : null,
    body: text(answer.body),
    changelog: isObject(answer.changelog) ? (answer.changelog as UpdateChangelog) : null,
    rawJson: isObject(answer.rawJson) ? answer.rawJson : {},
  };
}

function isDownloadEvent(payload: unknown): payload is DownloadEvent {
  if (!isObject(payload)) return false;
  if (payload.event === 'Finished') return true;
  if (payload.event === 'Started') return isObject(payload.data);
  return payload.event === 'Progress' && isObject(payload.data) && typeof payload.data.chunkLength === 'number';
}

// Each download listens under a name of its own, so two downloads never see each other's progress.
let nextProgressId = 1;

export function createUpdater(bridge: BridgeSource = getBridge): Updater {
  async function withProgress(command: string, rid: number, onProgress: DownloadProgress | undefined): Promise<void> {
    const name = `plugin:updater|${command}`;
    if (!onProgress) {
      await bridge().invoke(name, { rid });
      return;
    }
    const progressEvent = `${DEFAULT_PROGRESS_EVENT}-${nextProgressId++}`;
    // Subscribed before the call, so "Started" cannot come first.
    const unlisten = await bridge().listen(progressEvent, (e) => {
      if (isDownloadEvent(e.payload)) onProgress(e.payload);
    });
    try {
      await bridge().invoke(name, { rid, progressEvent });
    } finally {
      unlisten();
    }
  }

  return {
    async check() {
      const info = readUpdate(await bridge().invoke('plugin:updater|check', {}));
      if (!info) return null;
      return {
        ...info,
        download: (onProgress) => withProgress('download', info.rid, onProgress),
        install: async () => {
          await bridge().invoke('plugin:updater|install', { rid: info.rid });
        },
        downloadAndInstall: (onProgress) => withProgress('download_and_install', info.rid, onProgress),
      };
    },
  };
}

export const updater: Updater = createUpdater();

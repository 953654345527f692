// How long dictation recordings stay, and whether the program runs as a store package.
import { invokeCommand } from './bridge';

export type AudioRetention = 'keep' | 'failed' | '1' | '7' | '30' | '90';


/** The choices in the order the settings window shows them. */
export const audioRetentionOptions: readonly AudioRetention[] = Object.freeze(['keep', 'failed', '1', '7', '30', '90']);

const DAY_MS = 86_400_000;

export function normalizeAudioRetention(value: unknown): AudioRetention {
  return (audioRetentionOptions as readonly unknown[]).includes(value) ? (value as AudioRetention) : 'keep';
}

/** The fields the rule reads; every other field of a history entry is passed on as it is. */
export interface RetainedEntry {
  timestamp?: unknown;
  text?: unknown;
  audioFilename?: unknown;
}

export interface RetentionResult<T> {
  history: T[];
  remove: string[];
}

function losesRecording(entry: RetainedEntry, retention: AudioRetention, now: number): boolean {
  if (retention === 'failed') return typeof entry.text === 'string' && entry.text.trim() !== '';
  const days = Number(retention);
  const ts = entry.timestamp;
  if (typeof ts !== 'number' || !Number.isFinite(ts)) return false;
  return now - ts > days * DAY_MS;
}

/**
 * Takes recordings away from history entries by the retention choice and names the files to delete.
 * Entries that keep their recording come back as the very records passed in, so callers can compare
 * by identity; no entry leaves the list and no text changes.
 */
export function applyAudioRetention<T extends RetainedEntry>(
  history: readonly T[],
  retention: AudioRetention,
  now: number,
): RetentionResult<T> {
  if (retention === 'keep') return { history: history as T[], remove: [] };
  const remove: string[] = [];
  const next = history.map((entry) => {
    const file = entry.audioFilename;
    if (typeof file !== 'string' || file === '') return entry;
    if (!losesRecording(entry, retention, now)) return entry;
    remove.push(file);
    const { audioFilename: _dropped, ...rest } = entry;
    return rest as T;
  });
  return { history: next, remove };
}

/** The store's page of downloads and updates. */
export const storeUpdatesLink = 'ms-windows-store://downloadsandupdates';

/** Asks the back end once and keeps the answer for the life of the page. */
export function createStorePackageCheck(invoke: (name: string, args: Record<string, unknown>) => Promise<unknown>) {
  let answer: Promise<boolean> | undefined;
  return function isStorePackage(): Promise<boolean> {
    // A call that throws at once is a failure like any other.
    answer ??= new Promise<unknown>((resolve) => resolve(invoke('is_store_package', {}))).then(
      (result) => result === true,
      () => false,
    );
    return answer;
  };
}

export const isStorePackage: () => Promise<boolean> = createStorePackageCheck(invokeCommand);

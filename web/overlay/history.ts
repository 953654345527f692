// The dictation history in "dictation-history" and the recording files it names.
import type { LocalFiles } from '../shell/services';
import { applyAudioRetention, normalizeAudioRetention } from '../shell/retention';
import { readSetting, writeSetting, type StoreHandle } from '../shell/store';

export interface HistoryEntry {
  timestamp: number;
  text: string;
  rawText: string;
  finalText: string;
  audioFilename?: string;
}

export interface NewHistoryEntry {
  text: string;
  rawText: string;
  audioFilename: string;
}

export type HistorySaveResult = 'saved' | 'disabled' | 'failed';

export const defaultHistoryLimit = 1000;

export interface HistoryPorts {
  files: Pick<LocalFiles, 'remove'>;
  wallNow(): number;
  console: { error(...args: unknown[]): void; warn(...args: unknown[]): void };
}

const recordingFilePattern = /^audio-\d+\.webm$/;

/** Only names of our own recordings are ever removed; a stored name is outside input. */
export function isRecordingFileName(name: unknown): name is string {
  return typeof name === 'string' && recordingFilePattern.test(name);
}

/** Removes a recording file; a missing file, a refused name or any failure is passed over. */
export async function removeRecordingFile(ports: HistoryPorts, name: string | null | undefined): Promise<void> {
  if (name === null || name === undefined || name === '') return;
  if (!isRecordingFileName(name)) {
    ports.console.warn('Not a recording file, left alone:', name);
    return;
  }
  await ports.files.remove(name).catch(() => undefined);
}

async function removeAll(ports: HistoryPorts, names: readonly string[]): Promise<void> {
  for (const name of names) await removeRecordingFile(ports, name);
}

/** null keeps every entry; 0 is "history off". */
function historyLimit(stored: unknown): number | null {
  if (stored === undefined) return defaultHistoryLimit;
  if (typeof stored === 'number' && Number.isFinite(stored) && stored >= 0) return stored;
  return null;
}

/** The retention rule on a list, without touching files: the new list and the files it releases. */
export async function retentionOf(
  store: StoreHandle,
  list: readonly HistoryEntry[],
  wallNow: number,
): Promise<{ history: HistoryEntry[]; remove: string[] }> {
  const setting = normalizeAudioRetention(await readSetting(store, 'audio-retention'));
  return applyAudioRetention(list, setting, wallNow);
}

/** Applies the retention rule and removes the released files one after another. */
export async function applyRetention(
  ports: HistoryPorts,
  store: StoreHandle,
  list: readonly HistoryEntry[],
): Promise<HistoryEntry[]> {
  const r = await retentionOf(store, list, ports.wallNow());
  await removeAll(ports, r.remove);
  return r.history;
}

/**
 * Puts a new entry first, applies the limit and the retention rule, stores and saves the list, and
 * only then removes the files the list no longer names, so a failed save never leaves entries
 * whose audio is gone. Never rejects.
 */
export async function saveHistoryEntry(
  ports: HistoryPorts,
  store: StoreHandle,
  entry: NewHistoryEntry,
): Promise<HistorySaveResult> {
  try {
    const limit = historyLimit(await readSetting(store, 'history-limit'));
    if (limit === 0) {
      await removeRecordingFile(ports, entry.audioFilename);
      return 'disabled';
    }
    const stored = await readSetting(store, 'dictation-history');
    // Anything in the list that is no record cannot be shown or played; it is not carried on.
    const list: HistoryEntry[] = Array.isArray(stored)
      ? (stored.filter((e) => e !== null && typeof e === 'object') as HistoryEntry[])
      : [];
    const record: HistoryEntry = {
      timestamp: ports.wallNow(),
      text: entry.text,
      rawText: entry.rawText,
      finalText: entry.text,
    };
    if (entry.audioFilename !== '') record.audioFilename = entry.audioFilename;
    list.unshift(record);

    const released: string[] = [];
    while (limit !== null && list.length > limit) {
      const oldest = list.pop() as HistoryEntry | undefined;
      if (oldest && typeof oldest.audioFilename === 'string' && oldest.audioFilename !== '') {
        released.push(oldest.audioFilename);
      }
    }
    const retained = await retentionOf(store, list, ports.wallNow());
    await writeSetting(store, 'dictation-history', retained.history);
    await removeAll(ports, [...released, ...retained.remove]);
    return 'saved';
  } catch (error) {
    ports.console.error('History failed:', error);
    return 'failed';
  }
}

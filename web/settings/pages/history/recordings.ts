// Where a history entry's recording comes from, and which files the page may touch: only our own
// recordings ("audio-<digits>.webm") in the application's data folder. A stored name is outside
// input; any other name is neither read nor removed.
import { isRecordingFileName, type HistoryEntry } from '../../../overlay/history';
import { base64ToBytes, localFiles, type LocalFiles } from '../../../shell/services';

/** A history entry as it may be stored: older entries lack fields or carry the audio inline. */
export type StoredHistoryEntry = Partial<HistoryEntry> & { timestamp: number; audioBase64?: string };

const nonEmpty = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** The recording file this page may read and remove for the entry, or null. */
export function recordingFileOf(entry: StoredHistoryEntry | null | undefined): string | null {
  const name = entry?.audioFilename;
  return isRecordingFileName(name) ? name : null;
}

/** Whether the row offers its recording for playback. */
export function hasRecording(entry: StoredHistoryEntry): boolean {
  return recordingFileOf(entry) !== null || nonEmpty(entry.audioBase64);
}

/** The recording's bytes: the file when the entry names one of ours, else the inline base64; null for neither. */
export async function recordingData(entry: StoredHistoryEntry, files: Pick<LocalFiles, 'readFile'> = localFiles): Promise<Uint8Array | null> {
  const file = recordingFileOf(entry);
  if (file !== null) return files.readFile(file);
  if (nonEmpty(entry.audioBase64)) return base64ToBytes(entry.audioBase64);
  return null;
}

/** Removes the entries' recording files without waiting; a failure (a file already gone) is ignored. */
export function removeRecordings(entries: readonly unknown[], files: Pick<LocalFiles, 'remove'> = localFiles): void {
  for (const entry of entries) {
    const file = recordingFileOf(entry as StoredHistoryEntry);
    if (file !== null) void files.remove(file).catch(() => undefined);
  }
}

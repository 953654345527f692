// Handlers of the history and privacy page: the limit, deleting and clearing entries (each reading
// the stored list, so entries the overlay saved after this page loaded are kept), and playback.
import { readSetting, writeSetting } from '../../../shell/store';
import type { SettingsHandlerContext } from '../../state/handlerContext';
import type { HistoryLimit } from '../../state/values';
import { recordingData, removeRecordings, type StoredHistoryEntry } from './recordings';

interface PlaybackSession {
  /** Counts every playEntry and stopPlayback; a file read whose number is no longer current is dropped. */
  token: number;
}

// Handlers are made anew on every render; the playback session lives as long as the window's audio
// reference, which is made once per page.
const sessions = new WeakMap<object, PlaybackSession>();
function sessionOf(key: object): PlaybackSession {
  let session = sessions.get(key);
  if (!session) {
    session = { token: 0 };
    sessions.set(key, session);
  }
  return session;
}

export function createHistoryHandlers({ state, ports }: SettingsHandlerContext) {
  const session = sessionOf(state.audioRef);

  function stopPlayback(): void {
    session.token += 1;
    const audio = state.audioRef.current;
    state.audioRef.current = null;
    audio?.pause();
    state.setPlayingIndex(null);
    state.setPlayingAudio(null);
  }

  /** The stored list; the page's own when none is stored or what is stored is not a list. */
  async function storedHistory(): Promise<StoredHistoryEntry[]> {
    const stored = await readSetting(ports.store, 'dictation-history');
    return Array.isArray(stored) ? (stored as StoredHistoryEntry[]) : (state.history as StoredHistoryEntry[]);
  }

  /** Stores the list, then removes the recordings it no longer names: a failed save loses no audio. */
  async function replaceHistory(next: StoredHistoryEntry[], removed: readonly StoredHistoryEntry[]): Promise<void> {
    await writeSetting(ports.store, 'dictation-history', next);
    state.setHistory(next as typeof state.history);
    removeRecordings(removed);
  }

  async function handleRemoveHistoryEntry(timestamp: number): Promise<void> {
    stopPlayback();
    const list = await storedHistory();
    const isIt = (e: StoredHistoryEntry | null) => e !== null && typeof e === 'object' && e.timestamp === timestamp;
    await replaceHistory(
      list.filter((e) => !isIt(e)),
      list.filter(isIt),
    );
  }

  async function handleClearHistory(): Promise<void> {
    stopPlayback();
    const list = await storedHistory();
    await replaceHistory([], list);
  }

  async function handleHistoryLimitChange(limit: number): Promise<void> {
    state.setHistoryLimit(limit as HistoryLimit);
    await writeSetting(ports.store, 'history-limit', limit);
  }

  /** Plays the row's recording, or stops it when it is the row that plays. */
  async function playEntry(entry: StoredHistoryEntry, index: number): Promise<void> {
    const token = ++session.token;
    const current = state.audioRef.current;
    state.audioRef.current = null;
    current?.pause();
    if (state.playingIndex === index) {
      state.setPlayingIndex(null);
      state.setPlayingAudio(null);
      return;
    }
    state.setPlayingIndex(index);
    state.setPlayingAudio(null);
    const notThisRow = () => state.setPlayingIndex((playing) => (playing === index ? null : playing));

    let data: Uint8Array | null;
    try {
      data = await recordingData(entry);
    } catch {
      data = null;
    }
    // Another row was started, or playback stopped, while the file was read: this one is dropped.
    if (token !== session.token) return;
    if (data === null) {
      notThisRow();
      return;
    }

    const url = URL.createObjectURL(new Blob([data], { type: 'audio/webm' }));
    const audio = new Audio(url);
    state.audioRef.current = audio;
    state.setPlayingAudio(audio);
    let ended = false;
    const end = () => {
      if (ended) return;
      ended = true;
      URL.revokeObjectURL(url);
      // Stopped or replaced: whoever did that has set the row's state already.
      if (state.audioRef.current !== audio) return;
      state.audioRef.current = null;
      state.setPlayingAudio((playing) => (playing === audio ? null : playing));
      notThisRow();
    };
    // A stopped element ends here too, so its address is given back.
    for (const name of ['ended', 'error', 'pause']) audio.addEventListener(name, end);
    try {
      await audio.play();
    } catch {
      end();
    }
  }

  return { handleClearHistory, handleRemoveHistoryEntry, handleHistoryLimitChange, stopPlayback, playEntry };
}

// The overlay page's dictation: one controller that the page wires to the back end's events and
// renders from. It puts the key handling, the recording, the processing and the history together.
import type { StoreHandle } from '../shell/store';
import type { AnswersPort, DictationPorts } from './dictationPorts';
import { createDictationCore, type DictationView, type RecordingKeyState, type ViewStore } from './dictationState';
import { toggleFeature } from './dictationToggles';
import {
  applyRetention,
  removeRecordingFile,
  saveHistoryEntry,
  type HistoryEntry,
  type HistorySaveResult,
  type NewHistoryEntry,
} from './history';
import { cancelFeatureId, createKeyStateMachine } from './keyStateMachine';
import { createPipeline } from './pipeline';
import { createRecordingController } from './recording';
import type { AnalyserLike } from './dictationPorts';

/** What the question flow may use of the overlay page. */
export interface OverlayServices {
  readonly store: StoreHandle;
  readonly view: ViewStore<DictationView>;
  isBusy(): boolean;
  setBusy(busy: boolean): void;
  setStatus(text: string): void;
  flashStatus(text: string, ms: number): void;
  saveHistoryEntry(store: StoreHandle, entry: NewHistoryEntry): Promise<HistorySaveResult>;
  removeRecordingFile(name: string | null): Promise<void>;
  showWindow(): Promise<void>;
  hideWindow(): Promise<void>;
}

export interface DictationController {
  /** The rendered state; subscribe with useSyncExternalStore(view.subscribe, view.get). */
  readonly view: ViewStore<DictationView>;
  /** The services handed to the question flow. */
  readonly overlay: OverlayServices;
  /** Reads the activation settings, the push-to-talk key and "live-preview". */
  loadActivation(): Promise<void>;
  /** "hotkey-pressed" */
  handlePress(): Promise<void>;
  /** "hotkey-released" */
  handleRelease(): void;
  /** "feature-hotkey-pressed": "cancel" discards a hands-free recording, other ids flip a switch. */
  handleFeatureHotkey(payload: unknown): Promise<void>;
  /** Flips a clean-up switch; false for an id without one. Rejects on store or window failures. */
  toggleFeature(id: unknown): Promise<boolean>;
  /** The retention rule on a history list, removing the released files. */
  applyRetention(list: readonly HistoryEntry[]): Promise<HistoryEntry[]>;
  saveHistoryEntry(entry: NewHistoryEntry): Promise<HistorySaveResult>;
  flashStatus(text: string, ms: number): void;
  setStatus(text: string): void;
  isBusy(): boolean;
  keyState(): RecordingKeyState;
  /** The running recording's analyser (FFT size 64), for the level drawing; null when none. */
  analyser(): AnalyserLike | null;
}

/** A stand-in for the question flow: no answer panel; a question is kept in the history with its text. */
export function createStandInAnswers(overlay: OverlayServices): AnswersPort {
  return {
    isPanelOpen: () => false,
    collapseAnswerPanel: async () => undefined,
    async askQuestion(store, _question, file, rawText) {
      await overlay.saveHistoryEntry(store, { text: rawText, rawText, audioFilename: file ?? '' });
      await overlay.hideWindow().catch(() => undefined);
      overlay.setBusy(false);
      overlay.setStatus('Ready...');
    },
  };
}

export interface DictationOptions {
  /** Builds the question flow on the overlay's services; a stand-in when not given. */
  answers?: (overlay: OverlayServices) => AnswersPort;
}

export function createDictationController(ports: DictationPorts, options: DictationOptions = {}): DictationController {
  const core = createDictationCore(ports);
  const historyPorts = { files: ports.files, wallNow: () => ports.clock.wallNow(), console: ports.console };

  const overlay: OverlayServices = {
    store: ports.store,
    view: core.view,
    isBusy: core.isBusy,
    setBusy: core.setBusy,
    setStatus: core.setStatus,
    flashStatus: core.flashStatus,
    saveHistoryEntry: (store, entry) => saveHistoryEntry(historyPorts, store, entry),
    removeRecordingFile: (name) => removeRecordingFile(historyPorts, name),
    showWindow: () => ports.window.show(),
    hideWindow: () => ports.window.hide(),
  };
  const answers = (options.answers ?? createStandInAnswers)(overlay);
  const answersPort = () => answers;

  const pipeline = createPipeline(core, answersPort);
  // The key handling and the recording call each other; each is reached through the other's object.
  const keys = createKeyStateMachine(
    core,
    {
      startRecording: () => recording.startRecording(),
      stopRecording: () => recording.stopRecording(),
    },
    answersPort,
  );
  const recording = createRecordingController(core, {
    checkKeyTimers: (now) => keys.checkKeyTimers(now),
    leaveHandsFree: () => keys.leaveHandsFree(),
    loadActivation: () => keys.loadActivation(ports.store),
    processRecording: (finished, file) => pipeline.processRecording(finished, file),
  });

  return {
    view: core.view,
    overlay,
    loadActivation: () => keys.loadActivation(ports.store),
    handlePress: () => keys.handlePress(),
    handleRelease: () => keys.handleRelease(),
    async handleFeatureHotkey(payload) {
      if (payload === cancelFeatureId) {
        keys.handleCancel();
        return;
      }
      try {
        await toggleFeature(core, payload);
      } catch (error) {
        ports.console.error('Failed to toggle feature via shortcut:', error);
      }
    },
    toggleFeature: (id) => toggleFeature(core, id),
    applyRetention: (list) => applyRetention(historyPorts, ports.store, list),
    saveHistoryEntry: (entry) => saveHistoryEntry(historyPorts, ports.store, entry),
    flashStatus: core.flashStatus,
    setStatus: core.setStatus,
    isBusy: core.isBusy,
    keyState: core.keyState,
    analyser: () => recording.analyser(),
  };
}

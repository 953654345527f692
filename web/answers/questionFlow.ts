// The question hand-off of the overlay page: a detected question is answered in the overlay's
// answer panel or in the answer window, and the panel is opened, updated, copied from and closed.
// The overlay page owns the status text and the busy flag; it hands them in as ports.
import { useSyncExternalStore } from 'react';
import { errorText } from '../ai/http';
import { readApiKey } from '../ai/keys';
import { getProviderModel } from '../ai/providers';
import { fetchAnswer, type AnswerRequest, type WebAnswer } from '../ai/webAnswers';
import { invokeCommand } from '../shell/bridge';
import { logDiagnostic } from '../shell/diagnostics';
import { clipboard, localFiles } from '../shell/services';
import {
  emitPageEvent,
  type EmitPageEvent,
  type PageEventName,
  type PageEventPayloads,
  type StoredKey,
} from '../shell/settingsRegistry';
import { currentWindow } from '../shell/window';
import { defaultServiceConfig, type ServiceTimeouts } from '../ai/serviceConfig';
import type { DiagnosticInput } from '../shell/diagnostics';
import { readSetting, settingsStore, writeSetting, type StoreHandle } from '../shell/store';
import { buildAnswerPrompt, needsWebSearch } from './answerPrompt';
import {
  isAnswerRecord,
  isCopyShortcut,
  isEmptySelection,
  pendingAnswerState,
  readyAnswerText,
  toAnswerState,
  type AnswerRecord,
  type AnswerState,
  type PendingQuestion,
} from './answerRecords';
import type { PanelSize } from './AnswerPanel';
import {
  normalizeQuestionMode,
  type QuestionModeSettings,
} from './questionSettings';

export type HistorySaveResult = 'saved' | 'disabled' | 'failed';

export const readyStatus = 'Ready...';
export const searchingStatus = 'Searching the web...';
export const thinkingStatus = 'Thinking about your question...';

/** The notice after the answer window could not be opened, by what became of the history entry. */
export const windowFailureNotices: Readonly<Record<HistorySaveResult, string>> = Object.freeze({
  saved: 'The answer window could not be opened. Your question is saved in History.',
  disabled: 'The answer window could not be opened. History is off, so the question was not kept.',
  failed: 'The answer window could not be opened, and the question could not be saved.',
});
export const windowFailureNoticeMs = 6000;

export const defaultPanelStartSize: Readonly<PanelSize> = Object.freeze({ width: 240, height: 64 });

/** Time for the key and model reads on top of the provider clients' own limits. */
export const answerGraceMs = 10_000;

/**
 * How long a question may wait for its answer: a search and its plain fallback each have their
 * limit in the provider clients; this guard also covers a key read that never answers.
 */
export function answerTimeLimitMs(searching: boolean, timeouts: Pick<ServiceTimeouts, 'completionMs' | 'searchMs'>): number {
  return (searching ? timeouts.searchMs : 0) + timeouts.completionMs + answerGraceMs;
}

export class AnswerTimeoutError extends Error {
  constructor(limitMs: number) {
    super(`No answer within ${Math.round(limitMs / 1000)} seconds`);
    this.name = 'AnswerTimeoutError';
  }
}

export interface QuestionFlowPorts {
  /** The page's settings handle, for the tray's "Last answer" and the close rules. */
  store: StoreHandle;
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  emit: EmitPageEvent;
  /** The overlay window. */
  window: { show(): Promise<void>; hide(): Promise<void> };
  clipboard: { writeText(text: string): Promise<void> };
  /** Removes a file from the application's local data folder. */
  removeFile(name: string): Promise<void>;
  readApiKey(store: StoreHandle, provider: string): Promise<string>;
  getProviderModel(store: StoreHandle, provider: string): Promise<string>;
  fetchAnswer(request: AnswerRequest): Promise<WebAnswer>;
  logDiagnostic(entry: DiagnosticInput): Promise<void>;
  /** Wall clock in milliseconds. */
  now(): number;
  timeouts: Pick<ServiceTimeouts, 'completionMs' | 'searchMs'>;
  // The overlay page's own state.
  setStatus(text: string): void;
  isBusy(): boolean;
  clearBusy(): void;
  flashStatus(text: string, ms: number): void;
  saveHistoryEntry(store: StoreHandle, entry: { text: string; rawText: string; audioFilename: string }): Promise<HistorySaveResult>;
  /** The recording box's current size, or null when it is not rendered. */
  measureRecordingBox(): PanelSize | null;
}

/** What the overlay renders of the question flow. */
export interface AnswerPanelView {
  /** When set, the answer panel replaces the recording box. */
  state: AnswerState | null;
  copied: boolean;
  /** The size the panel grows out of. */
  startSize: PanelSize;
}

export interface QuestionFlow {
  askQuestion(store: StoreHandle, question: string, file: string | null, rawText: string, settings: QuestionModeSettings): Promise<void>;
  expandAnswerPanel(state: AnswerState): Promise<boolean>;
  collapseAnswerPanel(): Promise<void>;
  copyShownAnswer(): Promise<void>;
  showLastAnswer(): Promise<void>;
  handlePanelBackgroundClick(event: { target: unknown; currentTarget: unknown }): Promise<void>;
  /** The overlay window's focus changed: a loss closes the panel when the settings say so. */
  handleFocusChange(focused: boolean): Promise<void>;
  /** A key press in the overlay page: Escape closes the open panel, the copy shortcut copies it. */
  handleKeyDown(event: KeyboardEventLike, selectedText: string): void;
  setPanelAnswer(state: AnswerState | null): void;
  isPanelOpen(): boolean;
  shownAnswer(): AnswerState | null;
  getView(): AnswerPanelView;
  subscribe(listener: () => void): () => void;
}

export type KeyboardEventLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey' | 'preventDefault'>;

function withDeadline<T>(work: Promise<T>, limitMs: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new AnswerTimeoutError(limitMs)), limitMs);
  });
  return Promise.race([work, expiry]).finally(() => clearTimeout(timer));
}

async function settingText(store: StoreHandle, key: StoredKey, fallback: string): Promise<string> {
  const value = await readSetting(store, key);
  return typeof value === 'string' && value !== '' ? value : fallback;
}

export function createQuestionFlow(ports: QuestionFlowPorts): QuestionFlow {
  let panelOpen = false;
  let view: AnswerPanelView = { state: null, copied: false, startSize: { ...defaultPanelStartSize } };
  const listeners = new Set<() => void>();

  const update = (change: Partial<AnswerPanelView>) => {
    view = { ...view, ...change };
    for (const listener of [...listeners]) listener();
  };
  const log = (area: 'question' | 'overlay', what: string, error: unknown) => {
    try {
      void ports.logDiagnostic({ area, message: `${what}: ${errorText(error)}` }).catch(() => undefined);
    } catch {
      // The log never stops the question.
    }
  };
  const emitQuietly = async <N extends PageEventName>(name: N, payload: PageEventPayloads[N]) => {
    try {
      await ports.emit(name, payload);
    } catch {
      // Other windows miss this one event; the question goes on.
    }
  };
  const readQuestionMode = async () => normalizeQuestionMode(await readSetting(ports.store, 'question-mode'));

  const flow: QuestionFlow = {
    setPanelAnswer(state) {
      update({ state, copied: false });
    },
    isPanelOpen: () => panelOpen,
    shownAnswer: () => view.state,
    getView: () => view,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },

    async expandAnswerPanel(state) {
      const box = ports.measureRecordingBox();
      if (box && box.width > 0) update({ startSize: { width: box.width, height: box.height } });
      try {
        await ports.invoke('expand_overlay');
      } catch (error) {
        log('question', 'expand_overlay failed', error);
        return false;
      }
      panelOpen = true;
      flow.setPanelAnswer(state);
      return true;
    },

    async collapseAnswerPanel() {
      if (!panelOpen) return;
      panelOpen = false;
      flow.setPanelAnswer(null);
      try {
        await ports.invoke('collapse_overlay');
      } catch (error) {
        log('overlay', 'collapse_overlay failed', error);
      }
    },

    async copyShownAnswer() {
      const shown = view.state;
      const text = readyAnswerText(shown);
      if (text === '') return;
      try {
        await ports.clipboard.writeText(text);
        // A panel that moved on to another state meanwhile does not get the mark.
        if (view.state === shown) update({ copied: true });
      } catch (error) {
        log('question', 'Copying the answer failed', error);
      }
    },

    async askQuestion(store, question, file, rawText, settings) {
      const searching = settings.webSearch && needsWebSearch(question);
      ports.setStatus(searching ? searchingStatus : thinkingStatus);
      const askedAt = ports.now();
      let record: AnswerRecord = { question, answer: '', error: true, askedAt, sources: [] };
      const pending: PendingQuestion = { question, askedAt, searching };
      await emitQuietly('answer-pending', pending);

      const inPanel =
        settings.answerDisplay === 'overlay' && (await flow.expandAnswerPanel(pendingAnswerState(question, askedAt, searching)));
      if (!inPanel) {
        try {
          await ports.invoke('show_answer_window');
        } catch (error) {
          log('question', 'show_answer_window failed', error);
          await emitQuietly('answer-ready', record);
          let saved: HistorySaveResult;
          try {
            saved = await ports.saveHistoryEntry(store, { text: '', rawText, audioFilename: file ?? '' });
          } catch {
            saved = 'failed';
          }
          await ports.window.show().catch(() => undefined);
          ports.flashStatus(windowFailureNotices[saved], windowFailureNoticeMs);
          return;
        }
      }

      try {
        const fetchRecord = async (): Promise<AnswerRecord> => {
          if (!inPanel) await ports.window.hide().catch(() => undefined);
          const provider = await settingText(store, 'selected-provider', 'groq');
          const apiKey = await ports.readApiKey(store, provider);
          const language = await settingText(store, 'target-language', 'off');
          let result: WebAnswer | undefined;
          if (apiKey !== '') {
            result = await ports.fetchAnswer({
              provider,
              apiKey,
              model: await ports.getProviderModel(store, provider),
              prompt: question,
              fallbackText: '',
              systemPrompt: buildAnswerPrompt(language, { webSearch: searching }),
              temperature: 0.3,
              webSearch: searching,
            });
          }
          const answer = (result?.answer ?? '').trim();
          return { question, answer, error: answer === '', askedAt, sources: result?.sources ?? [] };
        };
        record = await withDeadline(fetchRecord(), answerTimeLimitMs(searching, ports.timeouts));
      } catch (error) {
        log('question', 'Answering the question failed', error);
      }

      await emitQuietly('answer-ready', record);
      if (inPanel && panelOpen && view.state?.askedAt === askedAt) flow.setPanelAnswer(toAnswerState(record));
      if (settings.autoCopy && !record.error) {
        try {
          await ports.clipboard.writeText(record.answer);
        } catch (error) {
          log('question', 'Copying the answer failed', error);
        }
      }
      try {
        await writeSetting(store, 'last-answer', record);
      } catch (error) {
        log('question', 'Storing the last answer failed', error);
      }
      if (file) await ports.removeFile(file).catch(() => undefined);
      ports.clearBusy();
      ports.setStatus(readyStatus);
    },

    async showLastAnswer() {
      try {
        const settings = await readQuestionMode();
        if (settings.answerDisplay === 'overlay' && !ports.isBusy()) {
          const stored = await readSetting(ports.store, 'last-answer');
          if (isAnswerRecord(stored) && (await flow.expandAnswerPanel(toAnswerState(stored)))) return;
        }
      } catch (error) {
        log('question', 'Reading the last answer failed', error);
      }
      try {
        await ports.invoke('show_answer_window');
      } catch (error) {
        log('question', 'show_answer_window failed', error);
      }
    },

    async handlePanelBackgroundClick(event) {
      if (event.target !== event.currentTarget || !panelOpen) return;
      await closeByOutsideRule();
    },

    async handleFocusChange(focused) {
      if (focused || !panelOpen) return;
      await closeByOutsideRule();
    },

    handleKeyDown(event, selectedText) {
      if (!panelOpen) return;
      if (event.key === 'Escape') {
        void flow.collapseAnswerPanel();
      } else if (isCopyShortcut(event) && isEmptySelection(selectedText)) {
        event.preventDefault();
        void flow.copyShownAnswer();
      }
    },
  };

  async function closeByOutsideRule(): Promise<void> {
    let settings: QuestionModeSettings;
    try {
      settings = await readQuestionMode();
    } catch (error) {
      log('question', 'Reading the question settings failed', error);
      return;
    }
    if (settings.closeOnClickOutside) await flow.collapseAnswerPanel();
  }

  return flow;
}

/** The parts of the ports the overlay page does not own. */
export type QuestionServicePorts = Omit<
  QuestionFlowPorts,
  'setStatus' | 'isBusy' | 'clearBusy' | 'flashStatus' | 'saveHistoryEntry' | 'measureRecordingBox'
>;

/** The page's real services for the question flow. */
export function pageQuestionServices(): QuestionServicePorts {
  return {
    store: settingsStore,
    invoke: (name, args) => invokeCommand(name, args ?? {}),
    emit: emitPageEvent,
    window: currentWindow,
    clipboard,
    removeFile: (name) => localFiles.remove(name),
    readApiKey: (store, provider) => readApiKey(store, provider),
    getProviderModel: (store, provider) => getProviderModel(store, provider),
    fetchAnswer: (request) => fetchAnswer(request),
    logDiagnostic,
    now: () => Date.now(),
    timeouts: defaultServiceConfig.timeouts,
  };
}

/** The panel state, copied mark and start size, drawn again on every change. */
export function useAnswerPanelView(flow: QuestionFlow): AnswerPanelView {
  return useSyncExternalStore(flow.subscribe, flow.getView);
}

// The answer window's logic: which state it shows (strictly by the time each question was asked)
// and how it closes (hide, or minimise with a taskbar button), with a generation counter that
// cancels a close overtaken by a newer answer or by the window regaining focus.
import type { Unlisten } from '../shell/bridge';
import type { ListenPageEvent } from '../shell/settingsRegistry';
import {
  isAnswerRecord,
  isPendingQuestion,
  pendingAnswerState,
  toAnswerState,
  type AnswerState,
} from './answerRecords';
import { closeActionFor, normalizeQuestionMode } from './questionSettings';

export interface SubscribeAnswersPorts {
  listen: ListenPageEvent;
  /** The stored "last-answer" record, or undefined. */
  readLast(): Promise<unknown>;
  onState(state: AnswerState): void;
}

/** Whether an offered state may replace the current one. */
export function supersedes(current: AnswerState | null, offered: AnswerState): boolean {
  if (current === null) return true;
  if (offered.askedAt < current.askedAt) return false;
  if (offered.askedAt === current.askedAt && offered.status === 'pending' && current.status !== 'pending') return false;
  return true;
}

export function subscribeAnswers({ listen, readLast, onState }: SubscribeAnswersPorts): () => void {
  let current: AnswerState | null = null;
  let closed = false;
  const stops: Unlisten[] = [];

  const offer = (state: AnswerState) => {
    if (closed || !supersedes(current, state)) return;
    current = state;
    onState(state);
  };
  const keep = (stop: Unlisten) => {
    if (closed) stop();
    else stops.push(stop);
  };

  void (async () => {
    const pending = listen('answer-pending', (e) => {
      const p = e.payload;
      if (isPendingQuestion(p)) offer(pendingAnswerState(p.question, p.askedAt, p.searching === true));
    });
    const ready = listen('answer-ready', (e) => {
      if (isAnswerRecord(e.payload)) offer(toAnswerState(e.payload));
    });
    keep(await pending);
    keep(await ready);
    if (closed) return;
    const last = await readLast();
    if (isAnswerRecord(last)) offer(toAnswerState(last));
  })().catch(() => {
    // What the window has stays shown.
  });

  return () => {
    closed = true;
    for (const stop of stops.splice(0)) stop();
  };
}

export type CloseOutcome = 'minimized' | 'hidden' | 'cancelled';
export type FocusOutcome = CloseOutcome | 'ignored';

export interface ClosableWindow {
  setSkipTaskbar(skip: boolean): Promise<void>;
  minimize(): Promise<void>;
  hide(): Promise<void>;
}

/** Loads the stored "question-mode" value (raw; it is normalised here). */
export type LoadQuestionMode = () => Promise<unknown>;

export async function closeAnswerWindow(
  win: ClosableWindow,
  loadSettings: LoadQuestionMode,
  isCurrent: () => boolean = () => true,
): Promise<CloseOutcome> {
  let action: 'hide' | 'minimize' = 'hide';
  try {
    action = closeActionFor(normalizeQuestionMode(await loadSettings()));
  } catch {
    // Settings that cannot be read close the usual way.
  }
  if (!isCurrent()) return 'cancelled';
  let minimizeFailed = false;
  if (action === 'minimize') {
    try {
      await win.setSkipTaskbar(false);
      if (!isCurrent()) return 'cancelled';
      await win.minimize();
      return 'minimized';
    } catch {
      minimizeFailed = true;
    }
  }
  if (!minimizeFailed) await win.setSkipTaskbar(true).catch(() => undefined);
  if (!isCurrent()) return 'cancelled';
  await win.hide().catch(() => undefined);
  return 'hidden';
}

export interface CloseControllerPorts {
  loadSettings: LoadQuestionMode;
  isMinimized(): Promise<boolean>;
  closeWindow(isCurrent: () => boolean): Promise<CloseOutcome>;
}

export interface CloseController {
  /** A new state is shown: a close under way for an older one is cancelled. */
  presented(): void;
  requestClose(): Promise<CloseOutcome>;
  onFocusChanged(focused: boolean): Promise<FocusOutcome>;
}

export function createCloseController({ loadSettings, isMinimized, closeWindow }: CloseControllerPorts): CloseController {
  let generation = 0;
  const running = new Set<number>();

  const ticket = () => {
    const number = ++generation;
    return { number, isCurrent: () => generation === number };
  };
  const run = async (t: ReturnType<typeof ticket>): Promise<CloseOutcome> => {
    running.add(t.number);
    try {
      return await closeWindow(t.isCurrent);
    } finally {
      running.delete(t.number);
    }
  };

  return {
    presented() {
      generation++;
    },
    requestClose: () => run(ticket()),
    async onFocusChanged(focused) {
      // The close itself took the focus away: not a reason for another close.
      if (!focused && running.has(generation)) return 'ignored';
      const t = ticket();
      if (focused) return 'ignored';
      let closeOnClickOutside: boolean;
      try {
        closeOnClickOutside = normalizeQuestionMode(await loadSettings()).closeOnClickOutside;
      } catch {
        return 'ignored';
      }
      if (!t.isCurrent() || !closeOnClickOutside) return 'ignored';
      let minimized = false;
      try {
        minimized = await isMinimized();
      } catch {
        // Counts as not minimised.
      }
      if (minimized || !t.isCurrent()) return 'ignored';
      return run(t);
    },
  };
}

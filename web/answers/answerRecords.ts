// The records that carry a question and its answer between the overlay page, the answer window and
// the settings store, and the small functions over them.
import type { AnswerSource } from '../ai/webAnswers';

export type { AnswerSource };

/** Value of "last-answer" and payload of "answer-ready". */
export interface AnswerRecord {
  question: string;
  /** Trimmed; empty when no answer was obtained. */
  answer: string;
  error: boolean;
  /** Milliseconds since the epoch when the question was asked; identifies the question. */
  askedAt: number;
  sources: AnswerSource[];
}

/** Payload of "answer-pending". */
export interface PendingQuestion {
  question: string;
  askedAt: number;
  searching: boolean;
}

export type AnswerStatus = 'pending' | 'ready' | 'error';

/** What the answer panel and the answer window show. */
export interface AnswerState {
  question: string;
  answer: string;
  status: AnswerStatus;
  askedAt: number;
  sources: AnswerSource[];
  searching: boolean;
}

export function toAnswerState(record: AnswerRecord): AnswerState {
  return {
    question: record.question,
    answer: record.answer,
    status: record.error === true ? 'error' : 'ready',
    askedAt: record.askedAt,
    sources: Array.isArray(record.sources) ? record.sources : [],
    searching: false,
  };
}

export function pendingAnswerState(question: string, askedAt: number, searching = false): AnswerState {
  return { question, answer: '', status: 'pending', askedAt, sources: [], searching };
}

/** The text that copying takes: the answer of a ready state, otherwise nothing. */
export function readyAnswerText(state: AnswerState | null | undefined): string {
  return state?.status === 'ready' ? state.answer : '';
}

/** Ctrl+C or Meta+C without Shift and Alt; Caps Lock does not matter. */
export function isCopyShortcut(event: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey' | 'key'>): boolean {
  return (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'c';
}

export function isEmptySelection(selectedText: string): boolean {
  return selectedText.length === 0;
}

/** The page's current text selection, as copying sees it. */
export function currentSelectionText(win: Pick<Window, 'getSelection'> = window): string {
  return win.getSelection()?.toString() ?? '';
}

/** Whether a stored or received value can be shown as an answer (the events and the store are outside input). */
export function isAnswerRecord(value: unknown): value is AnswerRecord {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Record<string, unknown>;
  return typeof r.question === 'string' && typeof r.answer === 'string' && typeof r.askedAt === 'number';
}

export function isPendingQuestion(value: unknown): value is PendingQuestion {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Record<string, unknown>;
  return typeof r.question === 'string' && typeof r.askedAt === 'number';
}

// The feedback request, its mail fallback, the diagnostics attachment and the support amount.
import type { AboutConfig } from './config';
import { feedbackPath } from './config';

export type FeedbackCategory = 'Improvement' | 'Bug' | 'Other';
export const feedbackCategories: readonly FeedbackCategory[] = Object.freeze(['Improvement', 'Bug', 'Other']);

export interface FeedbackBody {
  message: string;
  category: string;
  contact: string;
  version: string;
  language: string;
}

/** A send that did not succeed; `status` is the service's HTTP status, or none for a network failure. */
export class FeedbackError extends Error {
  constructor(readonly status: number | null, message: string) {
    super(message);
    this.name = 'FeedbackError';
  }
}

/** Posts the feedback; resolves on any 2xx answer, rejects with FeedbackError otherwise. The answer body is not read. */
export async function postFeedback(
  config: Pick<AboutConfig, 'feedbackBase' | 'feedbackMarker'>,
  body: FeedbackBody,
  fetchImpl: (url: string, init: RequestInit) => Promise<Response> = (url, init) => fetch(url, init),
): Promise<void> {
  // Keys in this order, whatever order the caller built the record in.
  const json = JSON.stringify({
    message: body.message,
    category: body.category,
    contact: body.contact,
    version: body.version,
    language: body.language,
  });
  let response: Response;
  try {
    response = await fetchImpl(config.feedbackBase + feedbackPath, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Sottovox': config.feedbackMarker },
      body: json,
    });
  } catch (error) {
    throw new FeedbackError(null, error instanceof Error ? error.message : String(error));
  }
  if (response.status < 200 || response.status > 299) throw new FeedbackError(response.status, `HTTP ${response.status}`);
}

/** What the form shows after a failed send. */
export function failureStatus(error: unknown): 'rate-limited' | 'failed' {
  return error instanceof FeedbackError && error.status === 429 ? 'rate-limited' : 'failed';
}

/** The whole message stays below this many characters with its attachment. */
export const feedbackLimit = 3900;
export const diagnosticsSeparator = '--- Diagnose ---';

/** The message with the tail of the diagnostics text, when there is room for more than 100 characters of it. */
export function attachDiagnostics(message: string, diagnostics: string): string {
  if (diagnostics === '') return message;
  const budget = feedbackLimit - message.length - 20;
  if (budget <= 100) return message;
  return `${message}\n\n${diagnosticsSeparator}\n${diagnostics.slice(-budget)}`;
}

/** The mail link to the contact address with the feedback as subject and body; it carries no diagnostics. */
export function feedbackMailLink(
  contactAddress: string,
  form: { category: string; version: string; contact: string; message: string },
): string {
  const subject = `[Sottovox Feedback] ${form.category} (v${form.version})`;
  const contact = form.contact.trim();
  const body = [
    `Category: ${form.category}`,
    `Version: v${form.version}`,
    `Sender/Contact: ${contact === '' ? 'Not provided' : contact}`,
    '',
    'Message:',
    form.message.trim(),
  ].join('\n');
  return `mailto:${contactAddress}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

export const minSupportAmount = 1;
export const maxSupportAmount = 500;

/**
 * The amount typed into the support form, rounded to whole cents; null while it is not a number
 * from 1 to 500. A decimal comma counts as a full stop.
 */
export function supportAmount(text: string): number | null {
  const amount = Number(text.replace(',', '.'));
  if (!Number.isFinite(amount) || amount < minSupportAmount || amount > maxSupportAmount) return null;
  // Rounded on the decimal text, so 1.005 becomes 1.01 as written, not 1.00 as stored in binary.
  return Math.round(Number((amount * 100).toPrecision(12))) / 100;
}

/** The support page, with an amount in euros as its last path part ("…/2.50EUR"), or without one. */
export function supportLink(page: string, amount?: number): string {
  if (amount === undefined) return page;
  return `${page}/${encodeURIComponent(amount.toFixed(2))}EUR`;
}

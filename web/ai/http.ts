// Shared request plumbing of the provider clients: ports, time limits and the
// loose reading of error bodies.

import {
  logDiagnostic as pageLogDiagnostic,
  redactDiagnosticText,
  type DiagnosticInput,
} from '../shell/diagnostics';
import { defaultServiceConfig, type ServiceConfig } from './serviceConfig';

export type FetchLike = (url: string, init: RequestInit) => Promise<Response>;

/** The page shell's diagnostics log: masks key-shaped words and always resolves. */
export type LogDiagnostic = (entry: DiagnosticInput) => Promise<void>;

export type { DiagnosticInput };

/** What a client needs from the outside; production passes the real ones. */
export interface HttpPorts {
  /** Defaults to the page's fetch. */
  fetch?: FetchLike;
  /** Defaults to the build's service settings. */
  services?: ServiceConfig;
}

export interface LoggingPorts extends HttpPorts {
  /** Defaults to the page's diagnostics log. */
  logDiagnostic?: LogDiagnostic;
  /** Defaults to the page console; replaced in tests. */
  console?: Pick<Console, 'error'>;
}

export function servicesOf(ports: HttpPorts | undefined): ServiceConfig {
  return ports?.services ?? defaultServiceConfig;
}

/** The fetch to call; the page's own is called unbound, as the browser requires. */
export function fetchOf(ports: HttpPorts | undefined): FetchLike {
  const injected = ports?.fetch;
  if (injected) return (url, init) => injected(url, init);
  return (url, init) => fetch(url, init);
}

export class RequestTimeoutError extends Error {
  constructor(limitMs: number) {
    super(`The service did not answer within ${formatSeconds(limitMs)} seconds`);
    this.name = 'RequestTimeoutError';
  }
}

function formatSeconds(ms: number): string {
  return String(Math.round(ms) / 1000);
}

/**
 * One request with a time limit that covers the answer and the reading of its
 * body. On expiry the request is aborted and the call fails with
 * RequestTimeoutError, an ordinary failure for the caller.
 */
export async function timedRequest<T>(
  doFetch: FetchLike,
  url: string,
  init: RequestInit,
  limitMs: number,
  read: (response: Response) => Promise<T>,
): Promise<T> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      reject(new RequestTimeoutError(limitMs));
      controller.abort();
    }, limitMs);
  });
  const exchange = (async () => read(await doFetch(url, { ...init, signal: controller.signal })))();
  try {
    // race subscribes to both, so the loser's later rejection is never unhandled.
    return await Promise.race([exchange, expiry]);
  } finally {
    clearTimeout(timer);
  }
}

/** The body as JSON; an unreadable or non-JSON body counts as empty. */
export async function readJsonLoosely(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return JSON.parse(text) as unknown;
  } catch {
    return {};
  }
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** The service's own error text ({"error":{"message":…}}), when the body has one. */
export function serviceErrorMessage(body: unknown): string | undefined {
  if (!isRecord(body) || !isRecord(body.error)) return undefined;
  const message = body.error.message;
  return typeof message === 'string' && message !== '' ? message : undefined;
}

/** The error's message, or the value as text. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

/**
 * Hides the request's own key in error texts before they reach the console or
 * the diagnostics log (services echo a rejected key). Very short values are no
 * real key, and hiding them would garble the text.
 */
export function hideKey(text: string, key: string): string {
  return key.length < 6 ? text : text.split(key).join('[key hidden]');
}

/** Error text fit for the console: the request's key hidden, key-shaped words masked. */
export function maskedForLog(text: string, key: string): string {
  return redactDiagnosticText(hideKey(text, key));
}

/** Appends a diagnostic without waiting; the log never stops a request's fallback. */
export function logQuietly(ports: LoggingPorts | undefined, entry: DiagnosticInput): void {
  const log = ports?.logDiagnostic ?? pageLogDiagnostic;
  try {
    void log(entry).catch(() => undefined);
  } catch {
    // The diagnostics log never stops a request's fallback.
  }
}

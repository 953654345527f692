// Test double of fetch: records each request and answers from a script.

import type { FetchLike, LogDiagnostic, DiagnosticInput } from './http';
import type { ServiceConfig } from './serviceConfig';

export interface RecordedRequest {
  url: string;
  method: string;
  /** Header entries in the order the client wrote them. */
  headers: Array<[string, string]>;
  body: RequestInit['body'];
  signal: AbortSignal | undefined;
}

export type ScriptedAnswer =
  | { status?: number; json: unknown }
  | { status?: number; text: string }
  | { fail: Error }
  | 'never';

export interface FakeFetch {
  fetch: FetchLike;
  requests: RecordedRequest[];
  /** The JSON body of request i (0 by default). */
  jsonBody(i?: number): Record<string, unknown>;
  header(name: string, i?: number): string | undefined;
}

/** Answers request n with answers[n] (the last one repeats). */
export function fakeFetch(...answers: ScriptedAnswer[]): FakeFetch {
  const requests: RecordedRequest[] = [];
  const fetch: FetchLike = (url, init) => {
    const headers = Object.entries((init.headers ?? {}) as Record<string, string>);
    requests.push({ url, method: init.method ?? 'GET', headers, body: init.body, signal: init.signal ?? undefined });
    const answer = answers[Math.min(requests.length - 1, answers.length - 1)] ?? { json: {} };
    if (answer === 'never') {
      return new Promise<Response>((_, reject) => {
        init.signal?.addEventListener('abort', () => reject(new DOMException('The operation was aborted.', 'AbortError')));
      });
    }
    if ('fail' in answer) return Promise.reject(answer.fail);
    const status = answer.status ?? 200;
    const text = 'json' in answer ? JSON.stringify(answer.json) : answer.text;
    return Promise.resolve(new Response(text, { status }));
  };
  return {
    fetch,
    requests,
    jsonBody: (i = 0) => JSON.parse(String(requests[i].body)) as Record<string, unknown>,
    header: (name, i = 0) => requests[i].headers.find(([k]) => k.toLowerCase() === name.toLowerCase())?.[1],
  };
}

export const testServices: ServiceConfig = {
  bases: {
    groq: 'https://groq.test',
    openai: 'https://openai.test',
    openrouter: 'https://openrouter.test/api/v1',
    anthropic: 'https://anthropic.test',
    gemini: 'https://gemini.test',
    gateway: 'https://gateway.test/v1',
  },
  referer: 'https://product.test',
  timeouts: { modelListMs: 30_000, transcriptionMs: 120_000, completionMs: 120_000, searchMs: 60_000 },
};

export interface RecordingLog {
  log: LogDiagnostic;
  entries: DiagnosticInput[];
}

export function recordingLog(): RecordingLog {
  const entries: DiagnosticInput[] = [];
  return {
    entries,
    log: (entry) => {
      entries.push(entry);
      return Promise.resolve();
    },
  };
}

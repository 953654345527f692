// @vitest-environment node
// The provider clients against the loopback mock of the six services: real
// HTTP, real multipart and JSON, every scripted failure.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { requestCompletion } from '../ai/chat';
import { recordingLog } from '../ai/httpFake';
import { listModels, type ProviderId } from '../ai/providers';
import type { ServiceConfig } from '../ai/serviceConfig';
import { TranscriptionError, transcribeAudio } from '../ai/stt';
import { encodeWav } from '../ai/wav';
import { fetchAnswer } from '../ai/webAnswers';
import { mockAnswer, mockFeedbackBase, mockTranscript, mockValidKey, startMockProvider, type MockProvider } from './server.mjs';
import { FeedbackError, postFeedback } from '../settings/pages/about/feedback';

let mock: MockProvider;
let services: ServiceConfig;

beforeAll(async () => {
  mock = await startMockProvider({ lifetimeMs: 120_000 });
  services = {
    bases: mock.bases,
    referer: 'https://product.test',
    timeouts: { modelListMs: 400, transcriptionMs: 400, completionMs: 400, searchMs: 400 },
  };
});

afterAll(async () => {
  await mock.stop();
});

beforeEach(async () => {
  await fetch(`${mock.origin}/__mock/reset`, { method: 'POST' });
});

async function recorded() {
  return (await (await fetch(`${mock.origin}/__mock/requests`)).json()) as MockProvider['requests'];
}

async function script(...answers: unknown[]) {
  await fetch(`${mock.origin}/__mock/script`, { method: 'POST', body: JSON.stringify({ answers }) });
}

const allProviders: ProviderId[] = ['sottovox', 'groq', 'openai', 'openrouter', 'anthropic', 'gemini'];

/** Keys that make the mock fail, with what each client does about it. */
const failures = ['mock-missing', 'mock-badjson', 'mock-error-401', 'mock-html-500', 'mock-drop', 'mock-hang'] as const;

describe('model lists', () => {
  it.each([
    ['groq', ['llama-3.3-70b-versatile', 'openai/gpt-oss-20b'], '/openai/v1/models'],
    ['openai', ['gpt-4o', 'gpt-4o-mini', 'o3-mini'], '/v1/models'],
    ['openrouter', ['openai/gpt-4o-mini', 'meta-llama/llama-3.3-70b-instruct:free'], '/models'],
    ['sottovox', ['openai/gpt-4o-mini', 'meta-llama/llama-3.3-70b-instruct:free'], '/models'],
    ['anthropic', ['claude-sonnet-4-5', 'claude-haiku-4-5'], '/v1/models'],
    ['gemini', ['gemini-2.5-flash'], '/v1beta/models'],
  ])('%s lists its chat models', async (provider, ids, path) => {
    const models = await listModels(provider, mockValidKey, { services });
    expect(models.map((m) => m.id)).toEqual(ids);
    const [request] = await recorded();
    expect(request).toMatchObject({ method: 'GET', path });
    expect(request.query).not.toHaveProperty('key');
  });

  it.each(allProviders)('%s refuses a key that is not one of the mock\'s own with 401', async (provider) => {
    await expect(listModels(provider, 'gsk_not-a-test-key', { services })).rejects.toThrow('HTTP 401');
  });

  it('labels OpenRouter prices', async () => {
    const models = await listModels('openrouter', mockValidKey, { services });
    expect(models.map((m) => m.pricingLabel)).toEqual(['$0.15 / 1M in | $0.60 / 1M out', 'Free']);
  });

  const outcomes: Record<(typeof failures)[number], RegExp | 'empty'> = {
    'mock-missing': 'empty',
    'mock-badjson': /JSON/,
    'mock-error-401': /^HTTP 401$/,
    'mock-html-500': /^HTTP 500$/,
    'mock-drop': /fetch failed/,
    'mock-hang': /did not answer within 0.4 seconds/,
  };
  it.each(allProviders.flatMap((p) => failures.map((key) => [p, key] as const)))('%s with %s', async (provider, key) => {
    const outcome = outcomes[key];
    const result = listModels(provider, key, { services });
    if (outcome === 'empty') await expect(result).resolves.toEqual([]);
    else await expect(result).rejects.toThrow(outcome);
  });
});

describe('speech to text', () => {
  const recording = () => new Blob([new Uint8Array([0x1a, 0x45, 0xdf, 0xa3, 1, 2, 3])], { type: 'audio/webm' });
  const toWav = async () => new Blob([encodeWav(new Float32Array(160))], { type: 'audio/wav' });
  const ports = { services, toWav };

  it.each([
    ['groq', '/openai/v1/audio/transcriptions', 'whisper-large-v3', 'audio.webm', 'audio/webm', 7, true],
    ['openai', '/v1/audio/transcriptions', 'whisper-1', 'audio.webm', 'audio/webm', 7, true],
    ['openrouter', '/audio/transcriptions', 'openai/whisper-large-v3', 'audio.wav', 'audio/wav', 44 + 320, false],
    ['sottovox', '/audio/transcriptions', 'openai/whisper-large-v3', 'audio.wav', 'audio/wav', 44 + 320, false],
  ])('%s posts the form to %s', async (provider, path, model, filename, type, size, prompt) => {
    expect(await transcribeAudio(recording(), ' key-123456 ', provider, 'Sottovox, Qt', { ...ports, services })).toBe(mockTranscript);
    const [request] = await recorded();
    expect(request).toMatchObject({ method: 'POST', service: provider === 'sottovox' ? 'gateway' : provider, path });
    expect(request.headers.authorization).toBe('Bearer key-123456');
    expect(request.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    expect(request.body).toEqual([
      { name: 'file', filename, type, size, magic: type === 'audio/wav' ? 'RIFF' : '\u001aEß£' },
      { name: 'model', value: model },
      ...(prompt ? [{ name: 'prompt', value: 'Sottovox, Qt' }] : []),
    ]);
  });

  it.each([
    ['mock-missing', { value: '' }],
    ['mock-empty', { value: '' }],
    ['mock-badjson', { error: SyntaxError }],
    ['mock-error-401', { error: TranscriptionError, message: 'Mock error 401', status: 401 }],
    ['mock-error-402', { error: TranscriptionError, message: 'Mock error 402', status: 402 }],
    ['mock-html-500', { error: TranscriptionError, message: 'Speech recognition error 500', status: 500 }],
    ['mock-drop', { error: TypeError, message: 'fetch failed' }],
    ['mock-hang', { error: Error, message: 'The service did not answer within 0.4 seconds' }],
  ] as const)('%s', async (key, outcome) => {
    for (const provider of ['groq', 'openrouter']) {
      const result = await transcribeAudio(recording(), key, provider, '', { ...ports, services }).then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      );
      if ('value' in outcome) {
        expect(result).toEqual(outcome);
        continue;
      }
      expect('error' in result && result.error).toBeInstanceOf(outcome.error);
      if ('message' in outcome) expect(result).toMatchObject({ error: { message: outcome.message } });
      if ('status' in outcome) expect(result).toMatchObject({ error: { status: outcome.status } });
    }
  });
});

describe('completions', () => {
  const base = { apiKey: 'key-123456', model: 'mock-model', prompt: 'hello', fallbackText: 'FALLBACK', systemPrompt: 'Be brief.' };

  it.each(allProviders)('%s answers', async (provider) => {
    const log = recordingLog();
    expect(await requestCompletion({ ...base, provider }, { services, logDiagnostic: log.log })).toBe(mockAnswer);
    expect(log.entries).toEqual([]);
    const [request] = await recorded();
    expect(request.route).toBe(provider === 'anthropic' ? 'messages' : provider === 'gemini' ? 'generate' : 'chat');
    expect(request.query).toEqual({});
  });

  it.each([
    ['groq', '/openai/v1/chat/completions', { authorization: 'Bearer key-123456' }, ['model', 'messages', 'temperature']],
    ['openai', '/v1/chat/completions', { authorization: 'Bearer key-123456' }, ['model', 'messages', 'temperature']],
    ['openrouter', '/chat/completions', { authorization: 'Bearer key-123456', 'http-referer': 'https://product.test', 'x-title': 'Sottovox' }, ['model', 'messages', 'temperature']],
    ['sottovox', '/chat/completions', { authorization: 'Bearer key-123456', 'http-referer': 'https://product.test', 'x-title': 'Sottovox' }, ['model', 'messages', 'temperature']],
    [
      'anthropic',
      '/v1/messages',
      { 'x-api-key': 'key-123456', 'anthropic-version': '2023-06-01', 'anthropic-dangerous-direct-browser-access': 'true' },
      ['model', 'max_tokens', 'messages', 'system', 'temperature'],
    ],
    ['gemini', '/v1beta/models/mock-model:generateContent', { 'x-goog-api-key': 'key-123456' }, ['contents', 'systemInstruction', 'generationConfig']],
  ])('%s: the service receives %s with its headers and body keys in order', async (provider, path, headers, keys) => {
    await requestCompletion({ ...base, provider, temperature: 0 }, { services, logDiagnostic: recordingLog().log });
    const [request] = await recorded();
    expect(request.path).toBe(path);
    expect(request.headers).toMatchObject({ ...headers, 'content-type': 'application/json' });
    expect(Object.keys(request.body as object)).toEqual(keys);
  });

  it.each(allProviders.flatMap((p) => failures.map((key) => [p, key] as const)))('%s with %s falls back', async (provider, key) => {
    const log = recordingLog();
    const silent = { error: () => undefined };
    expect(await requestCompletion({ ...base, provider, apiKey: key }, { services, logDiagnostic: log.log, console: silent })).toBe('FALLBACK');
    if (key === 'mock-missing') expect(log.entries).toEqual([]);
    else expect(log.entries).toEqual([{ area: 'refine', provider, message: expect.stringMatching(/^mock-model: ./) }]);
  });

  it('logs the service message of an error status', async () => {
    const log = recordingLog();
    await requestCompletion({ ...base, provider: 'groq', apiKey: 'mock-error-429' }, { services, logDiagnostic: log.log, console: { error: () => undefined } });
    expect(log.entries).toEqual([{ area: 'refine', provider: 'groq', message: 'mock-model: Mock error 429' }]);
  });
});

describe('web answers', () => {
  const question = { apiKey: 'key-123456', model: 'mock-model', prompt: 'news?', fallbackText: '', webSearch: true };
  const searchable = allProviders.filter((p) => p !== 'openai');

  it.each(searchable)('%s searches and lists its sources', async (provider) => {
    const log = recordingLog();
    const answer = await fetchAnswer({ ...question, provider }, { services, logDiagnostic: log.log });
    expect(answer).toEqual({
      answer: mockAnswer,
      sources: [
        { url: 'https://www.example.org/first', title: 'First source' },
        { url: 'https://news.example.com/second', title: 'news.example.com' },
      ],
      searched: true,
    });
    expect(await recorded()).toHaveLength(1);
    expect(log.entries).toEqual([]);
  });

  it.each([
    ['groq', '/openai/v1/chat/completions', ['model', 'messages', 'temperature'], 'groq/compound-mini'],
    ['openrouter', '/chat/completions', ['model', 'messages', 'temperature', 'plugins'], 'mock-model'],
    ['sottovox', '/chat/completions', ['model', 'messages', 'temperature', 'plugins'], 'mock-model'],
    ['anthropic', '/v1/messages', ['model', 'max_tokens', 'system', 'messages', 'tools'], 'mock-model'],
    ['gemini', '/v1beta/models/mock-model:generateContent', ['contents', 'systemInstruction', 'tools'], undefined],
  ])('%s: the search request reaches %s with its body keys in order', async (provider, path, keys, model) => {
    await fetchAnswer({ ...question, provider, systemPrompt: 'Be brief.', temperature: 0.5 }, { services, logDiagnostic: recordingLog().log });
    const [request] = await recorded();
    expect(request.path).toBe(path);
    expect(Object.keys(request.body as object)).toEqual(keys);
    expect((request.body as { model?: string }).model).toBe(model);
  });

  it.each(searchable)('%s: a failed search is logged, then answered plainly', async (provider) => {
    await script({ status: 503, json: { error: { message: 'search unavailable' } } });
    const log = recordingLog();
    expect(await fetchAnswer({ ...question, provider }, { services, logDiagnostic: log.log })).toEqual({ answer: mockAnswer, sources: [], searched: false });
    expect(log.entries).toEqual([{ area: 'question', provider, message: 'web search (mock-model): search unavailable' }]);
    expect(await recorded()).toHaveLength(2);
  });

  it.each(searchable.flatMap((p) => failures.map((key) => [p, key] as const)))('%s with %s ends in an empty plain answer', async (provider, key) => {
    const log = recordingLog();
    const answer = await fetchAnswer({ ...question, provider, apiKey: key }, { services, logDiagnostic: log.log, console: { error: () => undefined } });
    expect(answer).toEqual({ answer: '', sources: [], searched: false });
    expect(await recorded()).toHaveLength(2);
  });

  it('an empty search answer is asked again without search', async () => {
    await script({ json: { choices: [{ message: { content: '' } }] } });
    const log = recordingLog();
    expect(await fetchAnswer({ ...question, provider: 'groq' }, { services, logDiagnostic: log.log })).toEqual({ answer: mockAnswer, sources: [], searched: false });
    const requests = await recorded();
    expect(requests.map((r) => (r.body as { model: string }).model)).toEqual(['groq/compound-mini', 'mock-model']);
  });
});

describe('the feedback request against the mock feedback service', () => {
  const body = { message: 'Hi', category: 'Bug', contact: '', version: '1.2.3', language: 'de' };
  const config = () => ({ feedbackBase: mockFeedbackBase(mock.origin), feedbackMarker: 'test-marker' });

  it('is accepted with its marker header and the body keys in order', async () => {
    await postFeedback(config(), body);
    const [request] = await recorded();
    expect([request.service, request.route, request.path]).toEqual(['feedback', 'feedback', '/api/feedback']);
    expect(request.headers['x-sottovox']).toBe('test-marker');
    expect(Object.keys(request.body as object)).toEqual(['message', 'category', 'contact', 'version', 'language']);
  });

  it.each([429, 500])('a scripted %s rejects with that status', async (status) => {
    await script({ path: '/api/feedback', status, json: {} });
    await expect(postFeedback(config(), body)).rejects.toEqual(new FeedbackError(status, `HTTP ${status}`));
  });

  it('without the marker the service refuses the request', async () => {
    await expect(postFeedback({ ...config(), feedbackMarker: '' }, body)).rejects.toMatchObject({ status: 400 });
  });
});

describe('the mock itself', () => {
  it('answers CORS preflights with the asked headers', async () => {
    const response = await fetch(`${mock.bases.gemini}/v1beta/models/x:generateContent`, {
      method: 'OPTIONS',
      headers: { Origin: 'sottovox://localhost', 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'content-type,x-goog-api-key' },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get('access-control-allow-origin')).toBe('*');
    expect(response.headers.get('access-control-allow-headers')).toBe('content-type,x-goog-api-key');
  });

  it.each([
    ['an unknown route', '/groq/v2/nothing', {}, 404],
    ['a request without a key', '/openai/v1/models', {}, 401],
    ['a key in the address', '/gemini/v1beta/models?key=AIza123', { 'x-goog-api-key': 'k' }, 400],
  ])('refuses %s', async (_name, path, headers, status) => {
    const response = await fetch(mock.origin + path, { headers });
    expect(response.status).toBe(status);
    expect(response.headers.get('access-control-allow-origin')).toBe('*');
  });

  it('stops by itself when its lifetime is over', async () => {
    const shortLived = await startMockProvider({ lifetimeMs: 50 });
    await new Promise((resolve) => setTimeout(resolve, 200));
    await expect(fetch(`${shortLived.origin}/__mock/requests`)).rejects.toThrow();
  });
});

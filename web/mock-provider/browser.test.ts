// @vitest-environment node
// The provider clients inside Chromium, on a page of another origin than the
// services: every request goes through the browser's CORS checks, as in the
// program, where the pages have their own scheme.

import { build } from 'esbuild';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { servePage } from './pageServer.mjs';
import { mockAnswer, mockTranscript, mockValidKey, startMockProvider, type MockProvider } from './server.mjs';

const entry = `
export { listModels } from '../ai/providers';
export { transcribeAudio } from '../ai/stt';
export { requestCompletion } from '../ai/chat';
export { fetchAnswer } from '../ai/webAnswers';
`;

let mock: MockProvider;
let pages: Awaited<ReturnType<typeof servePage>>;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  mock = await startMockProvider({ lifetimeMs: 120_000 });
  const bundle = await build({
    stdin: { contents: entry, resolveDir: new URL('.', import.meta.url).pathname, loader: 'ts' },
    bundle: true,
    write: false,
    format: 'iife',
    globalName: 'clients',
    target: 'chrome102',
    define: { 'import.meta.env': '{}' },
  });
  const html = `<!doctype html><meta charset="utf-8"><script>${bundle.outputFiles[0].text}</script>`;
  pages = await servePage(html);
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  page = await browser.newPage();
  await page.goto(`${pages.origin}/`);
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await pages?.stop();
  await mock?.stop();
});

type Clients = typeof import('../ai/providers') & typeof import('../ai/stt') & typeof import('../ai/chat') & typeof import('../ai/webAnswers');

type Call = { fn: 'listModels' | 'transcribeAudio' | 'requestCompletion' | 'fetchAnswer'; provider: string; key: string };

/** Runs one client call in the page; answers its result or its error's name, message and status. */
function run(call: Call) {
  return page.evaluate(
    async ({ fn, provider, key, bases }) => {
      const c = (window as unknown as { clients: Clients }).clients;
      const services = { bases, referer: 'https://product.test', timeouts: { modelListMs: 5000, transcriptionMs: 5000, completionMs: 5000, searchMs: 5000 } };
      const quiet = { services, logDiagnostic: async () => undefined, console: { error: () => undefined } };
      const request = { provider, apiKey: key, model: 'mock-model', prompt: 'hi', fallbackText: 'FALLBACK', systemPrompt: 'Be brief.' };
      try {
        switch (fn) {
          case 'listModels':
            return { value: (await c.listModels(provider, key, { services })).map((m) => m.id) };
          case 'transcribeAudio': {
            const toWav = async () => new Blob([new Uint8Array([0x52, 0x49, 0x46, 0x46])], { type: 'audio/wav' });
            const recording = new Blob([new Uint8Array([0x1a, 0x45, 0xdf, 0xa3])], { type: 'audio/webm' });
            return { value: await c.transcribeAudio(recording, key, provider, 'Qt', { services, toWav }) };
          }
          case 'requestCompletion':
            return { value: await c.requestCompletion(request, quiet) };
          case 'fetchAnswer':
            return { value: await c.fetchAnswer({ ...request, fallbackText: '', webSearch: true }, quiet) };
        }
      } catch (error) {
        const e = error as { name?: string; message?: string; status?: number };
        return { error: { name: e.name, message: e.message, status: e.status } };
      }
    },
    { ...call, bases: mock.bases },
  );
}

const providers = ['sottovox', 'groq', 'openai', 'openrouter', 'anthropic', 'gemini'];

describe('clients in the browser, across origins', () => {
  it.each(providers)('%s: model list, completion and answer pass the CORS checks', async (provider) => {
    expect(await run({ fn: 'listModels', provider, key: mockValidKey })).toMatchObject({ value: expect.arrayContaining([expect.any(String)]) });
    expect(await run({ fn: 'requestCompletion', provider, key: 'key-123456' })).toEqual({ value: mockAnswer });
    const answer = await run({ fn: 'fetchAnswer', provider, key: 'key-123456' });
    expect(answer).toMatchObject({ value: { answer: mockAnswer, searched: provider !== 'openai' } });
  });

  it.each(['groq', 'openai', 'openrouter', 'sottovox'])('%s: speech to text posts its form across origins', async (provider) => {
    expect(await run({ fn: 'transcribeAudio', provider, key: 'key-123456' })).toEqual({ value: mockTranscript });
  });

  it.each([
    ['transcribeAudio', 'groq', 'mock-error-401', { name: 'TranscriptionError', message: 'Mock error 401', status: 401 }],
    ['transcribeAudio', 'openrouter', 'mock-html-500', { name: 'TranscriptionError', message: 'Speech recognition error 500', status: 500 }],
    ['listModels', 'gemini', 'mock-error-403', { message: 'HTTP 403' }],
    ['listModels', 'anthropic', 'mock-drop', { name: 'TypeError' }],
  ] as const)('%s on %s with %s: the error answer is readable', async (fn, provider, key, error) => {
    expect(await run({ fn, provider, key })).toMatchObject({ error });
  });

  it('a completion whose service fails answers the fallback in the browser too', async () => {
    expect(await run({ fn: 'requestCompletion', provider: 'anthropic', key: 'mock-error-529' })).toEqual({ value: 'FALLBACK' });
  });
});

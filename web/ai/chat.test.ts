import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestCompletion, type CompletionRequest } from './chat';
import { fakeFetch, recordingLog, testServices, type ScriptedAnswer } from './httpFake';

function setup(...answers: ScriptedAnswer[]) {
  const f = fakeFetch(...answers);
  const log = recordingLog();
  const console = { error: vi.fn() };
  return { f, log, console, ports: { fetch: f.fetch, services: testServices, logDiagnostic: log.log, console } };
}

const request = (over: Partial<CompletionRequest>): CompletionRequest => ({
  provider: 'groq',
  apiKey: ' key1 ',
  model: 'm1',
  prompt: 'raw text',
  fallbackText: 'FALLBACK',
  ...over,
});

const openAiReply = (content: unknown) => ({ json: { choices: [{ message: { role: 'assistant', content } }] } });

describe('requestCompletion request shapes', () => {
  const bearer = [
    ['Authorization', 'Bearer key1'],
    ['Content-Type', 'application/json'],
  ];
  const referred = [...bearer, ['HTTP-Referer', 'https://product.test'], ['X-Title', 'Sottovox']];

  it.each([
    ['groq', 'https://groq.test/openai/v1/chat/completions', bearer],
    ['openai', 'https://openai.test/v1/chat/completions', bearer],
    ['openrouter', 'https://openrouter.test/api/v1/chat/completions', referred],
    ['sottovox', 'https://gateway.test/v1/chat/completions', referred],
  ])('%s: POST %s with its headers and body in order', async (provider, url, headers) => {
    const { f, ports } = setup(openAiReply('ok'));
    await requestCompletion(request({ provider, systemPrompt: 'Be brief.', temperature: 0.2 }), ports);
    expect(f.requests[0]).toMatchObject({ url, method: 'POST', headers });
    expect(f.requests[0].body).toBe(
      JSON.stringify({
        model: 'm1',
        messages: [
          { role: 'system', content: 'Be brief.' },
          { role: 'user', content: 'raw text' },
        ],
        temperature: 0.2,
      }),
    );
  });

  it('anthropic: /v1/messages with its headers, max_tokens 2048, system and temperature last', async () => {
    const { f, ports } = setup({ json: { content: [{ type: 'text', text: 'ok' }] } });
    await requestCompletion(request({ provider: 'anthropic', systemPrompt: 'Be brief.', temperature: 0 }), ports);
    expect(f.requests[0]).toMatchObject({
      url: 'https://anthropic.test/v1/messages',
      headers: [
        ['x-api-key', 'key1'],
        ['anthropic-version', '2023-06-01'],
        ['Content-Type', 'application/json'],
        ['anthropic-dangerous-direct-browser-access', 'true'],
      ],
    });
    expect(f.requests[0].body).toBe(
      JSON.stringify({ model: 'm1', max_tokens: 2048, messages: [{ role: 'user', content: 'raw text' }], system: 'Be brief.', temperature: 0 }),
    );
  });

  it('gemini: key in the x-goog-api-key header, model without "models/" and encoded in the path', async () => {
    const { f, ports } = setup({ json: { candidates: [{ content: { parts: [{ text: 'ok' }] } }] } });
    await requestCompletion(request({ provider: 'gemini', model: 'models/gemini-2.5-flash', systemPrompt: 'Be brief.', temperature: 0 }), ports);
    expect(f.requests[0]).toMatchObject({
      url: 'https://gemini.test/v1beta/models/gemini-2.5-flash:generateContent',
      headers: [
        ['x-goog-api-key', 'key1'],
        ['Content-Type', 'application/json'],
      ],
    });
    expect(f.requests[0].body).toBe(
      JSON.stringify({
        contents: [{ parts: [{ text: 'raw text' }] }],
        systemInstruction: { parts: [{ text: 'Be brief.' }] },
        generationConfig: { temperature: 0 },
      }),
    );

    await requestCompletion(request({ provider: 'gemini', model: 'tuned/../x?y' }), ports);
    expect(f.requests[1].url).toBe('https://gemini.test/v1beta/models/tuned%2F..%2Fx%3Fy:generateContent');
  });

  it.each([
    ['groq', { model: 'm1', messages: [{ role: 'user', content: 'raw text' }] }],
    ['anthropic', { model: 'm1', max_tokens: 2048, messages: [{ role: 'user', content: 'raw text' }] }],
    ['gemini', { contents: [{ parts: [{ text: 'raw text' }] }] }],
  ])('%s: an empty system prompt and no temperature leave their fields out', async (provider, body) => {
    const { f, ports } = setup({ json: {} });
    await requestCompletion(request({ provider, systemPrompt: '' }), ports);
    expect(f.jsonBody()).toEqual(body);
    expect(Object.keys(f.jsonBody())).toEqual(Object.keys(body));
  });

  it.each([['  '], ['']])('a blank key %j sends nothing and returns the fallback', async (apiKey) => {
    const { f, ports } = setup(openAiReply('ok'));
    expect(await requestCompletion(request({ apiKey }), ports)).toBe('FALLBACK');
    expect(f.requests).toHaveLength(0);
  });

  it('an unknown provider sends nothing', async () => {
    const { f, ports } = setup(openAiReply('ok'));
    expect(await requestCompletion(request({ provider: 'mistral' }), ports)).toBe('FALLBACK');
    expect(f.requests).toHaveLength(0);
  });
});

describe('requestCompletion answers', () => {
  it.each([
    ['openai', openAiReply('  Clean text.\n'), 'Clean text.'],
    ['openai', openAiReply('   '), 'FALLBACK'],
    ['openai', { json: { choices: [] } }, 'FALLBACK'],
    ['openai', openAiReply(null), 'FALLBACK'],
    ['anthropic', { json: { content: [{ type: 'text', text: ' A ' }, { type: 'text', text: 'B' }] } }, 'A'],
    ['anthropic', { json: { content: [] } }, 'FALLBACK'],
    ['gemini', { json: { candidates: [{ content: { parts: [{ text: 'G ' }, { text: 'H' }] } }] } }, 'G'],
    ['gemini', { json: { candidates: [] } }, 'FALLBACK'],
  ] as const)('%s: %j -> %j', async (provider, answer, expected) => {
    const { log, ports } = setup(answer);
    expect(await requestCompletion(request({ provider }), ports)).toBe(expected);
    expect(log.entries).toEqual([]);
  });

  it.each([
    ['groq', { status: 429, json: { error: { message: 'Rate limit reached' } } }, 'm1: Rate limit reached', 'LLM Error (groq):'],
    ['anthropic', { status: 529, json: { type: 'error', error: { type: 'overloaded_error', message: 'Overloaded' } } }, 'm1: Overloaded', 'LLM Error (Anthropic):'],
    ['gemini', { status: 500, text: '<html>Server Error</html>' }, 'm1: HTTP 500', 'LLM Error (Gemini):'],
    ['openrouter', { status: 402, json: { error: {} } }, 'm1: HTTP 402', 'LLM Error (openrouter):'],
  ] as const)('%s: an error status logs under "refine" and returns the fallback', async (provider, answer, message, label) => {
    const { log, console, ports } = setup(answer);
    expect(await requestCompletion(request({ provider }), ports)).toBe('FALLBACK');
    expect(log.entries).toEqual([{ area: 'refine', provider, message }]);
    expect(console.error).toHaveBeenCalledWith(label, answer.status, expect.any(String));
    expect(console.error).toHaveBeenCalledWith(`LLM refinement failed using ${provider}/m1:`, message.slice(4));
  });

  it.each([
    ['a dropped connection', { fail: new TypeError('Failed to fetch') }, 'm1: Failed to fetch'],
    ['invalid JSON of a 2xx answer', { text: '{"choices": [' }, expect.stringMatching(/^m1: .*JSON/)],
  ] as const)('%s returns the fallback and is logged', async (_name, answer, message) => {
    const { log, ports } = setup(answer);
    expect(await requestCompletion(request({}), ports)).toBe('FALLBACK');
    expect(log.entries).toEqual([{ area: 'refine', provider: 'groq', message }]);
  });

  it.each([
    ['a key of no known shape', 'plainsecret42', 'm1: Incorrect API key provided: [key hidden]'],
    ['a short key, left alone', 'abc', 'm1: Incorrect API key provided: abc'],
  ])('hides %s in the console and the log', async (_name, apiKey, logged) => {
    const { log, console, ports } = setup({ status: 401, json: { error: { message: `Incorrect API key provided: ${apiKey}` } } });
    await requestCompletion(request({ provider: 'openai', apiKey }), ports);
    expect(log.entries[0].message).toBe(logged);
    if (apiKey.length >= 6) expect(JSON.stringify([log.entries, console.error.mock.calls])).not.toContain(apiKey);
  });

  it('masks key-shaped words of an error body on the console', async () => {
    const { console, ports } = setup({ status: 400, json: { error: { message: 'Bad header Bearer gsk_abcdefghijklmnop' } } });
    await requestCompletion(request({}), ports);
    expect(JSON.stringify(console.error.mock.calls)).not.toContain('abcdefghijklmnop');
  });

  it('a failing diagnostics log does not stop the fallback', async () => {
    const { ports } = setup({ status: 500, json: {} });
    ports.logDiagnostic = () => {
      throw new Error('log broken');
    };
    expect(await requestCompletion(request({}), ports)).toBe('FALLBACK');
  });

  describe('time limit', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it('an answer that never comes returns the fallback after the completion limit', async () => {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      const { f, log, ports } = setup('never');
      let result: string | undefined;
      void requestCompletion(request({}), ports).then((r) => {
        result = r;
      });
      await vi.advanceTimersByTimeAsync(119_999);
      expect(result).toBeUndefined();
      await vi.advanceTimersByTimeAsync(1);
      expect(result).toBe('FALLBACK');
      expect(f.requests[0].signal?.aborted).toBe(true);
      expect(log.entries).toEqual([{ area: 'refine', provider: 'groq', message: 'm1: The service did not answer within 120 seconds' }]);
    });
  });
});

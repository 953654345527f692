import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeFetch, recordingLog, testServices, type ScriptedAnswer } from './httpFake';
import { extractSources, fetchAnswer, stripMarkdownLinks, type AnswerRequest } from './webAnswers';

function setup(...answers: ScriptedAnswer[]) {
  const f = fakeFetch(...answers);
  const log = recordingLog();
  return { f, log, ports: { fetch: f.fetch, services: testServices, logDiagnostic: log.log, console: { error: vi.fn() } } };
}

const ask = (over: Partial<AnswerRequest>): AnswerRequest => ({
  provider: 'groq',
  apiKey: 'key1',
  model: 'llama-3.3-70b-versatile',
  prompt: 'What is new?',
  fallbackText: 'unused',
  webSearch: true,
  ...over,
});

const chatReply = (content: string, message: Record<string, unknown> = {}) => ({
  json: { choices: [{ message: { content, ...message } }] },
});

describe('stripMarkdownLinks', () => {
  const label121 = 'x'.repeat(121);
  it.each([
    ['See [Docs](https://docs.example.com/a).', 'See Docs.'],
    ['[a](http://a.test) and [b](https://b.test/x?y=1)', 'a and b'],
    ['[upper](HTTPS://b.test) and [Mixed](Http://c.test) stay', '[upper](HTTPS://b.test) and [Mixed](Http://c.test) stay'],
    ['[ftp](ftp://a.test) stays', '[ftp](ftp://a.test) stays'],
    ['[spaced](https://a.test/x y)', '[spaced](https://a.test/x y)'],
    [`[${label121}](https://a.test)`, `[${label121}](https://a.test)`],
    [`[${'y'.repeat(120)}](https://a.test)`, 'y'.repeat(120)],
    ['no links here', 'no links here'],
  ])('%j -> %j', (text, expected) => {
    expect(stripMarkdownLinks(text)).toBe(expected);
  });
});

describe('extractSources', () => {
  it('takes the first 5 distinct http(s) citations in reply order', () => {
    const urls = ['https://a.test/1', 'https://b.test/2', 'https://a.test/1', 'ftp://c.test/3', 'http://d.test', 'https://e.test', 'https://f.test', 'https://g.test'];
    const reply = { content: [{ type: 'text', text: 'x', citations: urls.map((url, i) => ({ url, title: `T${i}` })) }] };
    expect(extractSources('anthropic', reply, 'x')).toEqual([
      { url: 'https://a.test/1', title: 'T0' },
      { url: 'https://b.test/2', title: 'T1' },
      { url: 'http://d.test', title: 'T4' },
      { url: 'https://e.test', title: 'T5' },
      { url: 'https://f.test', title: 'T6' },
    ]);
  });

  it.each([
    ['anthropic', { content: [{ type: 'web_search_tool_result' }, { type: 'text', citations: [{ url: 'https://www.news.test/a', title: '  ' }] }] }],
    ['gemini', { candidates: [{ groundingMetadata: { groundingChunks: [{ web: { uri: 'https://www.news.test/a' } }] } }] }],
    ['openrouter', { choices: [{ message: { annotations: [{ type: 'url_citation', url_citation: { url: 'https://www.news.test/a' } }] } }] }],
    ['groq', { choices: [{ message: { executed_tools: [{ search_results: { results: [{ url: 'https://www.news.test/a', title: null }] } }] } }] }],
    ['sottovox', { choices: [{ message: { annotations: [{ url: 'https://www.news.test/a' }] } }] }],
  ])('%s: a citation without a title is named by its host without "www."', (provider, reply) => {
    expect(extractSources(provider, reply, '')).toEqual([{ url: 'https://www.news.test/a', title: 'news.test' }]);
  });

  it('reads annotations before executed tools, then the answer links', () => {
    const reply = {
      choices: [
        {
          message: {
            annotations: [{ url_citation: { url: 'https://one.test', title: 'One' } }],
            executed_tools: [{ search_results: { results: [{ url: 'https://two.test', title: 'Two' }] } }, { type: 'other' }],
          },
        },
      ],
    };
    const answer = 'See [Docs](https://docs.test/a) and [Again](https://one.test).';
    expect(extractSources('groq', reply, answer)).toEqual([
      { url: 'https://one.test', title: 'One' },
      { url: 'https://two.test', title: 'Two' },
      { url: 'https://docs.test/a', title: 'Docs' },
    ]);
  });

  it('keeps a citation whose scheme is upper case, but takes only lower-case links from the answer', () => {
    const reply = { content: [{ type: 'text', citations: [{ url: 'HTTPS://Cited.test/a', title: 'Cited' }] }] };
    const answer = '[Upper](HTTPS://upper.test) [Lower](https://lower.test)';
    expect(extractSources('anthropic', reply, answer)).toEqual([
      { url: 'HTTPS://Cited.test/a', title: 'Cited' },
      { url: 'https://lower.test', title: 'Lower' },
    ]);
  });

  it('ignores the other providers\' places and malformed replies', () => {
    expect(extractSources('gemini', { choices: 'x', content: [{ citations: [{ url: 'https://a.test' }] }] }, '')).toEqual([]);
    expect(extractSources('anthropic', null, '')).toEqual([]);
  });
});

describe('fetchAnswer with search', () => {
  // An empty system prompt is still sent to Anthropic's search; only an absent one is left out.
  const anthropicSearch = (system: string) => ({
    model: 'llama-3.3-70b-versatile',
    max_tokens: 2048,
    system,
    messages: [{ role: 'user', content: 'What is new?' }],
    tools: [{ type: 'web_search_20250305', name: 'web_search', max_uses: 2 }],
  });

  it.each([
    ['anthropic', { systemPrompt: 'Answer briefly.', temperature: 0.3 }, 'https://anthropic.test/v1/messages', anthropicSearch('Answer briefly.')],
    ['anthropic', { systemPrompt: '' }, 'https://anthropic.test/v1/messages', anthropicSearch('')],
    [
      'anthropic',
      {},
      'https://anthropic.test/v1/messages',
      (({ system: _absent, ...rest }) => rest)(anthropicSearch('')),
    ],
    [
      'gemini',
      { model: 'models/gemini-2.5-flash', systemPrompt: 'Answer briefly.', temperature: 0.3 },
      'https://gemini.test/v1beta/models/gemini-2.5-flash:generateContent',
      {
        contents: [{ parts: [{ text: 'What is new?' }] }],
        systemInstruction: { parts: [{ text: 'Answer briefly.' }] },
        tools: [{ google_search: {} }],
      },
    ],
    [
      'groq',
      { systemPrompt: 'Answer briefly.', temperature: 0.3 },
      'https://groq.test/openai/v1/chat/completions',
      {
        model: 'groq/compound-mini',
        messages: [
          { role: 'system', content: 'Answer briefly.' },
          { role: 'user', content: 'What is new?' },
        ],
        temperature: 0.3,
      },
    ],
    [
      'openrouter',
      { model: 'openai/gpt-4o-mini' },
      'https://openrouter.test/api/v1/chat/completions',
      {
        model: 'openai/gpt-4o-mini',
        messages: [{ role: 'user', content: 'What is new?' }],
        plugins: [{ id: 'web', engine: 'exa', max_results: 5 }],
      },
    ],
    [
      'sottovox',
      { model: 'openai/gpt-oss-20b', temperature: 0 },
      'https://gateway.test/v1/chat/completions',
      {
        model: 'openai/gpt-oss-20b',
        messages: [{ role: 'user', content: 'What is new?' }],
        temperature: 0,
        plugins: [{ id: 'web', engine: 'exa', max_results: 5 }],
      },
    ],
  ])('%s %j: POST %s with the body in order', async (provider, over, url, body) => {
    const { f, ports } = setup({ json: {} }, chatReply('plain'));
    await fetchAnswer(ask({ provider, ...over }), ports);
    expect(f.requests[0].url).toBe(url);
    expect(f.requests[0].body).toBe(JSON.stringify(body));
  });

  it.each([
    ['anthropic', { json: { content: [{ type: 'text', text: 'Part one, ' }, { type: 'server_tool_use' }, { type: 'text', text: 'part two.' }] } }, 'Part one, part two.'],
    ['gemini', { json: { candidates: [{ content: { parts: [{ text: 'A ' }, { functionCall: {} }, { text: 'B' }] } }, { content: { parts: [{ text: 'C' }] } }] } }, 'A B'],
    ['openrouter', chatReply('  From the web.  '), 'From the web.'],
  ] as const)('%s: joins the reply texts', async (provider, answer, expected) => {
    const { f, ports } = setup(answer);
    expect(await fetchAnswer(ask({ provider }), ports)).toEqual({ answer: expected, sources: [], searched: true });
    expect(f.requests).toHaveLength(1);
  });

  it('strips links from the answer and lists them as sources after the citations', async () => {
    const reply = chatReply('Read [Docs](https://docs.test/x) and [Cited](https://cited.test).', {
      annotations: [{ url_citation: { url: 'https://cited.test', title: 'Cited page' } }],
    });
    const { ports } = setup(reply);
    expect(await fetchAnswer(ask({ provider: 'openrouter' }), ports)).toEqual({
      answer: 'Read Docs and Cited.',
      sources: [
        { url: 'https://cited.test', title: 'Cited page' },
        { url: 'https://docs.test/x', title: 'Docs' },
      ],
      searched: true,
    });
  });

  it('an empty search answer leads to a second, plain request', async () => {
    const { f, log, ports } = setup(chatReply('   '), chatReply('Plain [answer](https://a.test).'));
    expect(await fetchAnswer(ask({ provider: 'groq' }), ports)).toEqual({ answer: 'Plain answer.', sources: [], searched: false });
    expect(f.requests).toHaveLength(2);
    expect(f.jsonBody(1)).toEqual({ model: 'llama-3.3-70b-versatile', messages: [{ role: 'user', content: 'What is new?' }] });
    expect(log.entries).toEqual([]);
  });

  it.each([
    ['a service error message', { status: 400, json: { error: { message: 'tool not enabled' } } }, 'tool not enabled'],
    ['an HTML error page', { status: 502, text: '<html>bad gateway</html>' }, 'HTTP 502'],
    ['a dropped connection', { fail: new TypeError('Failed to fetch') }, 'Failed to fetch'],
  ] as const)('a failed search (%s) is logged under "question" with the chosen model, then answered plainly', async (_name, failure, message) => {
    const { f, log, ports } = setup(failure, chatReply('Plain.'));
    expect(await fetchAnswer(ask({ provider: 'groq' }), ports)).toEqual({ answer: 'Plain.', sources: [], searched: false });
    expect(log.entries).toEqual([{ area: 'question', provider: 'groq', message: `web search (llama-3.3-70b-versatile): ${message}` }]);
    expect(f.jsonBody(1).model).toBe('llama-3.3-70b-versatile');
  });

  it('when the plain completion fails too, the answer is empty', async () => {
    const { log, ports } = setup({ status: 500, json: {} });
    expect(await fetchAnswer(ask({ provider: 'anthropic' }), ports)).toEqual({ answer: '', sources: [], searched: false });
    expect(log.entries.map((e) => e.area)).toEqual(['question', 'refine']);
  });

  describe('time limit', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it('a search that never answers is given up after the search limit, then answered plainly', async () => {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      const { f, log, ports } = setup('never', chatReply('Plain.'));
      let result: unknown;
      void fetchAnswer(ask({ provider: 'openrouter' }), ports).then((r) => {
        result = r;
      });
      await vi.advanceTimersByTimeAsync(59_999);
      expect(f.requests.length).toBe(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(result).toEqual({ answer: 'Plain.', sources: [], searched: false });
      expect(log.entries[0].message).toBe('web search (llama-3.3-70b-versatile): The service did not answer within 60 seconds');
    });
  });
});

describe('fetchAnswer without search', () => {
  it.each([
    ['webSearch off', { webSearch: false }],
    ['provider openai', { provider: 'openai', model: 'gpt-4o-mini' }],
  ])('%s: one plain completion', async (_name, over) => {
    const { f, ports } = setup(chatReply('Plain [x](https://x.test).'));
    expect(await fetchAnswer(ask(over), ports)).toEqual({ answer: 'Plain x.', sources: [], searched: false });
    expect(f.requests).toHaveLength(1);
    expect(f.jsonBody()).not.toHaveProperty('plugins');
    expect(f.jsonBody().model).not.toBe('groq/compound-mini');
  });

  it('a blank key sends nothing and answers empty', async () => {
    const { f, ports } = setup(chatReply('x'));
    expect(await fetchAnswer(ask({ apiKey: '  ' }), ports)).toEqual({ answer: '', sources: [], searched: false });
    expect(f.requests).toHaveLength(0);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStore } from '../shell/testing/memoryStore';
import { fakeFetch, testServices } from './httpFake';
import { translateUiText } from '../shell/translations';
import {
  aiProviders,
  checkModelOffered,
  formatPriceLabel,
  getProvider,
  getProviderModel,
  listModels,
  recommendedModel,
  setProviderModel,
  sortModelsForRecommendation,
  switchProvider,
  type ModelInfo,
} from './providers';

const models = (...ids: string[]): ModelInfo[] => ids.map((id) => ({ id, pricingLabel: '' }));

describe('provider table', () => {
  it('lists the six providers in order, each with a default model', () => {
    expect(aiProviders.map((p) => [p.id, p.defaultModel])).toEqual([
      ['sottovox', 'openai/gpt-oss-20b'],
      ['groq', 'openai/gpt-oss-20b'],
      ['openai', 'gpt-4o-mini'],
      ['openrouter', 'openai/gpt-4o-mini'],
      ['anthropic', 'claude-haiku-4-5'],
      ['gemini', 'gemini-2.5-flash'],
    ]);
    expect(aiProviders.map((p) => p.name)).toEqual(['Sottovox', 'Groq', 'OpenAI', 'OpenRouter', 'Anthropic', 'Google Gemini']);
  });

  it.each(aiProviders.filter((p) => p.id !== 'sottovox').map((p) => [p.id, p.description]))(
    '%s: the description is one the page translator knows in German',
    (_id, description) => {
      expect(translateUiText(description, 'de')).not.toBe(description);
    },
  );

  it.each([
    ['groq', 'groq'],
    ['mistral', 'sottovox'],
    ['', 'sottovox'],
  ])('getProvider(%j) answers the %s row', (id, expected) => {
    expect(getProvider(id).id).toBe(expected);
  });
});

describe('formatPriceLabel', () => {
  it.each([
    [{ prompt: '0.00000015', completion: '0.0000006' }, '$0.15 / 1M in | $0.60 / 1M out'],
    [{ prompt: '0', completion: '0' }, 'Free'],
    [{}, 'Free'],
    [{ prompt: '0.000000001', completion: '0' }, '$0.0010 / 1M in | $0.0000 / 1M out'],
    [{ prompt: '0.00001', completion: '0.00003' }, '$10.00 / 1M in | $30.00 / 1M out'],
    [undefined, ''],
    [null, ''],
    [{ prompt: '-1', completion: '-1' }, ''],
    [{ prompt: '0.000001', completion: 'abc' }, ''],
    [{ prompt: 'Infinity', completion: '0' }, ''],
  ])('%j -> %j', (pricing, label) => {
    expect(formatPriceLabel(pricing)).toBe(label);
  });
});

describe('listModels', () => {
  const ports = (f: ReturnType<typeof fakeFetch>) => ({ fetch: f.fetch, services: testServices });

  it.each([
    ['groq', 'https://groq.test/openai/v1/models', [['Authorization', 'Bearer k1']]],
    ['openai', 'https://openai.test/v1/models', [['Authorization', 'Bearer k1']]],
    ['openrouter', 'https://openrouter.test/api/v1/models', [['Authorization', 'Bearer k1']]],
    ['sottovox', 'https://gateway.test/v1/models', [['Authorization', 'Bearer k1']]],
    [
      'anthropic',
      'https://anthropic.test/v1/models?limit=100',
      [
        ['x-api-key', 'k1'],
        ['anthropic-version', '2023-06-01'],
        ['anthropic-dangerous-direct-browser-access', 'true'],
      ],
    ],
    ['gemini', 'https://gemini.test/v1beta/models?pageSize=1000', [['x-goog-api-key', 'k1']]],
  ])('%s: GET %s with the trimmed key', async (provider, url, headers) => {
    const f = fakeFetch({ json: { data: [], models: [] } });
    await listModels(provider, '  k1 \n', ports(f));
    expect(f.requests).toHaveLength(1);
    expect(f.requests[0]).toMatchObject({ url, method: 'GET', headers });
    expect(f.requests[0].url).not.toContain('k1'); // Gemini's key never travels in the address
  });

  it.each([['groq'], ['mistral']])('a blank key or unknown provider sends nothing (%s)', async (provider) => {
    const f = fakeFetch({ json: {} });
    expect(await listModels(provider, provider === 'groq' ? '   ' : 'key', ports(f))).toEqual([]);
    expect(f.requests).toHaveLength(0);
  });

  it('groq keeps active models and drops non-chat ones, in answer order', async () => {
    const f = fakeFetch({
      json: {
        data: [
          { id: 'llama-3.3-70b-versatile', active: true, created: 5 },
          { id: 'old-model', active: false, created: 6 },
          { id: 'whisper-large-v3', created: 7 },
          { id: 'meta-llama/llama-guard-4-12b', created: 8 },
          { id: 'openai/gpt-oss-20b' },
        ],
      },
    });
    expect(await listModels('groq', 'k', ports(f))).toEqual([
      { id: 'llama-3.3-70b-versatile', pricingLabel: '', created: 5 },
      { id: 'openai/gpt-oss-20b', pricingLabel: '' },
    ]);
  });

  it('openai keeps gpt- and o<digit> chat models only', async () => {
    const ids = ['gpt-4o', 'o3-mini', 'whisper-1', 'dall-e-3', 'text-embedding-3-small', 'gpt-4o-realtime-preview', 'omni-moderation-latest'];
    const f = fakeFetch({ json: { data: ids.map((id) => ({ id, created: 1 })) } });
    expect((await listModels('openai', 'k', ports(f))).map((m) => m.id)).toEqual(['gpt-4o', 'o3-mini']);
  });

  it('openrouter keeps text-output models with names and price labels', async () => {
    const f = fakeFetch({
      json: {
        data: [
          { id: 'openai/gpt-4o-mini', name: 'GPT-4o mini', created: 10, pricing: { prompt: '0.00000015', completion: '0.0000006' }, architecture: { output_modalities: ['text'] } },
          { id: 'img/maker', architecture: { output_modalities: ['image'] } },
          { id: 'free/model', pricing: { prompt: '0', completion: '0' } },
          { id: 'auto/router', pricing: { prompt: '-1', completion: '-1' }, architecture: {} },
        ],
      },
    });
    expect(await listModels('openrouter', 'k', ports(f))).toEqual([
      { id: 'openai/gpt-4o-mini', name: 'GPT-4o mini', pricingLabel: '$0.15 / 1M in | $0.60 / 1M out', created: 10 },
      { id: 'free/model', pricingLabel: 'Free' },
      { id: 'auto/router', pricingLabel: '' },
    ]);
  });

  it('anthropic reads display names and dates in whole seconds', async () => {
    const f = fakeFetch({
      json: {
        data: [
          { id: 'claude-haiku-4-5', display_name: 'Claude Haiku 4.5', created_at: '2025-10-01T00:00:01.900Z' },
          { id: 'claude-x', display_name: 'X' },
        ],
      },
    });
    expect(await listModels('anthropic', 'k', ports(f))).toEqual([
      { id: 'claude-haiku-4-5', name: 'Claude Haiku 4.5', pricingLabel: '', created: Date.UTC(2025, 9, 1, 0, 0, 1) / 1000 },
      { id: 'claude-x', name: 'X', pricingLabel: '' },
    ]);
  });

  it('gemini keeps generateContent models and drops the "models/" prefix', async () => {
    const f = fakeFetch({
      json: {
        models: [
          { name: 'models/gemini-2.5-flash', displayName: 'Gemini 2.5 Flash', supportedGenerationMethods: ['generateContent', 'countTokens'] },
          { name: 'models/text-embedding-004', supportedGenerationMethods: ['embedContent'] },
          { name: 'models/gemini-2.5-flash-image', supportedGenerationMethods: ['generateContent'] },
        ],
      },
    });
    expect(await listModels('gemini', 'k', ports(f))).toEqual([{ id: 'gemini-2.5-flash', name: 'Gemini 2.5 Flash', pricingLabel: '' }]);
  });

  it.each([
    ['a missing list', { json: { object: 'list' } }],
    ['a list that is not a list', { json: { data: 'nope' } }],
  ])('%s counts as empty', async (_name, answer) => {
    expect(await listModels('groq', 'k', ports(fakeFetch(answer)))).toEqual([]);
  });

  it.each([
    ['a 401', { status: 401, json: { error: { message: 'Invalid API Key' } } }, 'HTTP 401'],
    ['a 500 with HTML', { status: 500, text: '<html>oops</html>' }, 'HTTP 500'],
    ['invalid JSON', { text: '{"data": [' }, /JSON/],
    ['a dropped connection', { fail: new TypeError('Failed to fetch') }, 'Failed to fetch'],
  ] as const)('fails on %s', async (_name, answer, error) => {
    await expect(listModels('openai', 'k', ports(fakeFetch(answer)))).rejects.toThrow(error);
  });

  describe('time limit', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it('aborts a model list that never comes after the limit', async () => {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      const f = fakeFetch('never');
      const result = listModels('groq', 'k', ports(f));
      const settled = expect(result).rejects.toThrow('The service did not answer within 30 seconds');
      await vi.advanceTimersByTimeAsync(29_999);
      expect(f.requests[0].signal?.aborted).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      await settled;
      expect(f.requests[0].signal?.aborted).toBe(true);
    });
  });
});

describe('model choice', () => {
  it.each([
    ['the provider entry of normal-models', { 'normal-models': { openai: 'gpt-4.1' }, 'selected-model': 'x' }, 'openai', 'gpt-4.1'],
    ['selected-model for the selected provider', { 'selected-provider': 'openai', 'selected-model': 'o3-mini' }, 'openai', 'o3-mini'],
    ['not selected-model for another provider', { 'selected-provider': 'groq', 'selected-model': 'o3-mini' }, 'openai', 'gpt-4o-mini'],
    ['groq as the selected provider when none is stored', { 'selected-model': 'llama-3.3-70b-versatile' }, 'groq', 'llama-3.3-70b-versatile'],
    ['the older groq-model key', { 'selected-provider': 'openai', 'groq-model': 'llama-x' }, 'groq', 'llama-x'],
    ['the default when entries are empty', { 'normal-models': { gemini: '' }, 'selected-provider': 'gemini', 'selected-model': '' }, 'gemini', 'gemini-2.5-flash'],
    ['the sottovox default for an unknown provider', {}, 'mistral', 'openai/gpt-oss-20b'],
  ])('getProviderModel reads %s', async (_name, stored, provider, model) => {
    expect(await getProviderModel(memoryStore(stored), provider)).toBe(model);
  });

  it('setProviderModel replaces one entry, sets selected-model, and groq-model only for groq', async () => {
    const store = memoryStore({ 'normal-models': { groq: 'a', openai: 'b' } });
    await setProviderModel(store, 'openai', 'gpt-4.1');
    expect(store.saves.at(-1)).toEqual({ 'normal-models': { groq: 'a', openai: 'gpt-4.1' }, 'selected-model': 'gpt-4.1' });
    await setProviderModel(store, 'groq', 'llama');
    expect(store.saves.at(-1)).toMatchObject({ 'normal-models': { groq: 'llama', openai: 'gpt-4.1' }, 'groq-model': 'llama' });
  });

  it('switchProvider from groq to openai with nothing stored remembers both models', async () => {
    const store = memoryStore();
    expect(await switchProvider(store, 'openai')).toBe('gpt-4o-mini');
    expect(store.saves).toEqual([
      {
        'normal-models': { groq: 'openai/gpt-oss-20b', openai: 'gpt-4o-mini' },
        'selected-provider': 'openai',
        'selected-model': 'gpt-4o-mini',
      },
    ]);
  });

  it('switchProvider keeps the old provider model that only lived in selected-model', async () => {
    const store = memoryStore({ 'selected-provider': 'anthropic', 'selected-model': 'claude-sonnet-4-5' });
    expect(await switchProvider(store, 'gemini')).toBe('gemini-2.5-flash');
    expect(store.data.get('normal-models')).toEqual({ anthropic: 'claude-sonnet-4-5', gemini: 'gemini-2.5-flash' });
  });

  it('a failing store passes its failure on', async () => {
    const store = memoryStore();
    store.get = () => Promise.reject(new Error('store broken'));
    await expect(getProviderModel(store, 'groq')).rejects.toThrow('store broken');
  });
});

describe('recommendation', () => {
  it('sorts ids in descending natural order when a date is missing', () => {
    const sorted = sortModelsForRecommendation(models('gpt-4', 'gpt-4.9', 'GPT-4.10', 'gpt-3.5'));
    expect(sorted.map((m) => m.id)).toEqual(['GPT-4.10', 'gpt-4.9', 'gpt-4', 'gpt-3.5']);
  });

  it('sorts newest first when every model is dated, ids breaking ties', () => {
    const list = [
      { id: 'a-1', pricingLabel: '', created: 1 },
      { id: 'b-1', pricingLabel: '', created: 3 },
      { id: 'a-2', pricingLabel: '', created: 3 },
    ];
    expect(sortModelsForRecommendation(list).map((m) => m.id)).toEqual(['b-1', 'a-2', 'a-1']);
    expect(list.map((m) => m.id)).toEqual(['a-1', 'b-1', 'a-2']); // input untouched
  });

  const dated = (id: string, created: number): ModelInfo => ({ id, pricingLabel: '', created });

  it.each([
    ['groq prefers gpt-oss-20b whatever the dates', 'groq', [dated('llama-3.3-70b-versatile', 9), dated('openai/gpt-oss-120b', 8), dated('openai/gpt-oss-20b', 1)], 'openai/gpt-oss-20b'],
    ['groq then the newest gpt-oss', 'groq', [dated('openai/gpt-oss-120b', 2), dated('openai/gpt-oss-safeguard-20b', 5), dated('llama-3.3-70b-versatile', 9)], 'openai/gpt-oss-safeguard-20b'],
    ['groq then llama 70b', 'groq', [dated('llama-3.1-8b-instant', 9), dated('llama-3.3-70b-versatile', 1)], 'llama-3.3-70b-versatile'],
    ['anthropic the newest sonnet without haiku', 'anthropic', [dated('claude-opus-4-1', 9), dated('claude-sonnet-4-0', 2), dated('claude-sonnet-4-5', 5)], 'claude-sonnet-4-5'],
    ['anthropic haiku over sonnet', 'anthropic', [dated('claude-sonnet-4-5', 9), dated('claude-3-5-haiku-latest', 1)], 'claude-3-5-haiku-latest'],
    ['openai a versioned mini by name order', 'openai', models('gpt-4o', 'gpt-4.1-mini', 'gpt-5-mini', 'gpt-4o-mini'), 'gpt-5-mini'],
    ['openai falls back to the first when nothing matches', 'openai', models('o1', 'o3'), 'o3'],
    ['gemini flash over flash-lite', 'gemini', models('gemini-2.5-flash-lite', 'gemini-2.0-flash', 'gemini-2.5-pro'), 'gemini-2.0-flash'],
    ['openrouter claude haiku last', 'openrouter', models('anthropic/claude-3.5-haiku', 'meta/llama'), 'anthropic/claude-3.5-haiku'],
    ['an unknown provider takes the first in order', 'mistral', models('a', 'b'), 'b'],
  ])('%s', (_name, provider, list, expected) => {
    expect(recommendedModel(provider, list)).toBe(expected);
  });

  it('answers null for an empty list', () => {
    expect(recommendedModel('groq', [])).toBeNull();
  });

  it.each([
    ['an empty list keeps the stored model', 'x', [], { status: 'unknown', model: 'x' }],
    ['an offered model is unchanged', 'gpt-4o', models('gpt-4o', 'gpt-4o-mini'), { status: 'unchanged', model: 'gpt-4o' }],
    ['a missing model is replaced', 'gpt-3', models('gpt-4o', 'gpt-4o-mini'), { status: 'replaced', model: 'gpt-4o-mini', previous: 'gpt-3' }],
    ['an empty stored model is replaced', '', models('gpt-4o-mini'), { status: 'replaced', model: 'gpt-4o-mini', previous: '' }],
  ])('checkModelOffered: %s', (_name, current, list, check) => {
    expect(checkModelOffered('openai', current, list)).toEqual(check);
  });
});

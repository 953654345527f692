import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ServiceConfig } from '../../ai/serviceConfig';
import { mockValidKey, startMockProvider, type MockProvider } from '../../mock-provider/server.mjs';
import { checkGroqKey } from './ports';

let mock: MockProvider;
let services: ServiceConfig;

beforeAll(async () => {
  mock = await startMockProvider({ lifetimeMs: 60_000 });
  services = {
    bases: mock.bases,
    referer: 'https://product.test',
    timeouts: { modelListMs: 400, transcriptionMs: 400, completionMs: 400, searchMs: 400 },
  };
});

afterAll(async () => {
  await mock.stop();
});

describe('the onboarding\'s key check against Groq\'s model list', () => {
  it('passes a key the service accepts, with the key as Bearer token on GET /openai/v1/models', async () => {
    mock.requests.length = 0;
    await expect(checkGroqKey(mockValidKey, undefined, services)).resolves.toBeUndefined();
    expect(mock.requests.map((r) => [r.method, r.service, r.path, r.headers.authorization])).toEqual([
      ['GET', 'groq', '/openai/v1/models', `Bearer ${mockValidKey}`],
    ]);
  });

  it.each([
    ['a key the service refuses (401)', 'gsk_wrong', 'HTTP 401'],
    ['a server error', 'mock-error-500', 'HTTP 500'],
    ['a dropped connection', 'mock-drop', /fetch failed|terminated|socket/i],
    ['no answer in time', 'mock-hang', /did not answer within 0.4 seconds/],
  ])('fails on %s', async (_name, key, message) => {
    await expect(checkGroqKey(key, undefined, services)).rejects.toThrow(message);
  });
});

import { describe, expect, it } from 'vitest';
import { baseSetting, defaultServiceConfig, groqKeyPage, millisSetting } from './serviceConfig';

describe('build settings of the services', () => {
  it.each([
    [undefined, 'https://fallback.test'],
    ['', 'https://fallback.test'],
    ['   ', 'https://fallback.test'],
    ['http://127.0.0.1:18080/groq', 'http://127.0.0.1:18080/groq'],
    [' http://127.0.0.1:18080/openrouter/api/v1// ', 'http://127.0.0.1:18080/openrouter/api/v1'],
    [42, 'https://fallback.test'],
  ])('base address %j -> %j', (value, expected) => {
    expect(baseSetting(value, 'https://fallback.test/')).toBe(expected);
  });

  it.each([
    [undefined, 30_000],
    ['', 30_000],
    ['500', 500],
    ['0', 30_000],
    ['-5', 30_000],
    ['soon', 30_000],
    [250, 250],
  ])('time limit %j -> %d ms', (value, expected) => {
    expect(millisSetting(value, 30_000)).toBe(expected);
  });

  const buildSetsAny = Object.keys(import.meta.env).some((name) => name.startsWith('VITE_SV_'));
  it.skipIf(buildSetsAny)('defaults to the real HTTPS services and the agreed limits when the build sets nothing', () => {
    expect(defaultServiceConfig).toEqual({
      bases: {
        groq: 'https://api.groq.com',
        openai: 'https://api.openai.com',
        openrouter: 'https://openrouter.ai/api/v1',
        anthropic: 'https://api.anthropic.com',
        gemini: 'https://generativelanguage.googleapis.com',
        gateway: 'https://api.sottovox.app/v1',
      },
      referer: 'https://sottovox.app',
      timeouts: { modelListMs: 30_000, transcriptionMs: 120_000, completionMs: 120_000, searchMs: 60_000 },
    });
    expect(groqKeyPage).toBe('https://console.groq.com/keys');
  });
});

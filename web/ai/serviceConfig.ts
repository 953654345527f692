// Addresses and time limits of the outside AI services.
//
// These are fixed when the pages are built: Vite replaces each
// `import.meta.env.VITE_SV_*` below with the value the build was given, and the
// HTTPS defaults apply when a variable is unset. Nothing here is read from the
// settings or the environment while the program runs; the test build points
// the addresses at a loopback mock server and shortens the limits.

export interface ServiceBases {
  groq: string;
  openai: string;
  /** OpenRouter's API root, including its "/api/v1" path. */
  openrouter: string;
  anthropic: string;
  gemini: string;
  /** The product's own hosted gateway (same protocol as OpenRouter). */
  gateway: string;
}

export interface ServiceTimeouts {
  modelListMs: number;
  transcriptionMs: number;
  completionMs: number;
  searchMs: number;
}

export interface ServiceConfig {
  bases: ServiceBases;
  /** Value of the "HTTP-Referer" header sent to OpenRouter and the gateway. */
  referer: string;
  timeouts: ServiceTimeouts;
}

/** A base address without trailing slashes, or the fallback when the build gave none. */
export function baseSetting(value: unknown, fallback: string): string {
  const text = typeof value === 'string' ? value.trim() : '';
  return (text === '' ? fallback : text).replace(/\/+$/, '');
}

/** A positive number of milliseconds, or the fallback. */
export function millisSetting(value: unknown, fallback: number): number {
  if (typeof value !== 'string' && typeof value !== 'number') return fallback;
  if (typeof value === 'string' && value.trim() === '') return fallback;
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : fallback;
}

export const defaultServiceConfig: ServiceConfig = Object.freeze({
  bases: Object.freeze({
    groq: baseSetting(import.meta.env.VITE_SV_GROQ_BASE, 'https://api.groq.com'),
    openai: baseSetting(import.meta.env.VITE_SV_OPENAI_BASE, 'https://api.openai.com'),
    openrouter: baseSetting(import.meta.env.VITE_SV_OPENROUTER_BASE, 'https://openrouter.ai/api/v1'),
    anthropic: baseSetting(import.meta.env.VITE_SV_ANTHROPIC_BASE, 'https://api.anthropic.com'),
    gemini: baseSetting(import.meta.env.VITE_SV_GEMINI_BASE, 'https://generativelanguage.googleapis.com'),
    gateway: baseSetting(import.meta.env.VITE_SV_GATEWAY_BASE, 'https://api.sottovox.app/v1'),
  }),
  referer: baseSetting(import.meta.env.VITE_SV_REFERER, 'https://sottovox.app'),
  timeouts: Object.freeze({
    modelListMs: millisSetting(import.meta.env.VITE_SV_MODEL_LIST_TIMEOUT_MS, 30_000),
    transcriptionMs: millisSetting(import.meta.env.VITE_SV_TRANSCRIPTION_TIMEOUT_MS, 120_000),
    completionMs: millisSetting(import.meta.env.VITE_SV_COMPLETION_TIMEOUT_MS, 120_000),
    searchMs: millisSetting(import.meta.env.VITE_SV_SEARCH_TIMEOUT_MS, 60_000),
  }),
});

/** The page of Groq's console where a user creates a key; the provider page and the onboarding link to it. */
export const groqKeyPage: string = baseSetting(import.meta.env.VITE_SV_GROQ_KEY_PAGE, 'https://console.groq.com/keys');

// The six language-model providers, their model lists and which model is in use.

import {
  fetchOf,
  isRecord,
  listOf,
  servicesOf,
  timedRequest,
  type HttpPorts,
} from './http';
import type { ProviderId } from '../shell/settingsRegistry';
import { readSetting, setSetting, type StoreHandle } from '../shell/store';
import { groqKeyPage, type ServiceConfig } from './serviceConfig';

export type { ProviderId };

export interface ProviderInfo {
  id: ProviderId;
  name: string;
  description: string;
  defaultModel: string;
  keyPlaceholder: string;
  consoleUrl: string;
}

export interface ModelInfo {
  id: string;
  name?: string;
  pricingLabel: string;
  created?: number;
}

export interface ModelCheck {
  status: 'unknown' | 'unchanged' | 'replaced';
  model: string;
  previous?: string;
}

// The vendor descriptions are keys of the page translator's table, which holds
// their German; a changed wording loses the translation.
export const aiProviders: readonly ProviderInfo[] = Object.freeze([
  {
    id: 'sottovox',
    name: 'Sottovox',
    description: 'Sottovox Cloud: our own hosted service, ready to use without an account at another provider.',
    defaultModel: 'openai/gpt-oss-20b',
    keyPlaceholder: '',
    consoleUrl: '',
  },
  {
    id: 'groq',
    name: 'Groq',
    description: 'Ultra-fast inference engine for open-weights models.',
    defaultModel: 'openai/gpt-oss-20b',
    keyPlaceholder: 'gsk_...',
    consoleUrl: groqKeyPage,
  },
  {
    id: 'openai',
    name: 'OpenAI',
    description: 'The original ChatGPT models, with your own key.',
    defaultModel: 'gpt-4o-mini',
    keyPlaceholder: 'sk-...',
    consoleUrl: 'https://platform.openai.com/api-keys',
  },
  {
    id: 'openrouter',
    name: 'OpenRouter',
    description: 'Unified API gateway to access 100+ open and proprietary models.',
    defaultModel: 'openai/gpt-4o-mini',
    keyPlaceholder: 'sk-or-...',
    consoleUrl: 'https://openrouter.ai/keys',
  },
  {
    id: 'anthropic',
    name: 'Anthropic',
    description: 'Claude models specializing in high-reasoning, accuracy, and nuance.',
    defaultModel: 'claude-haiku-4-5',
    keyPlaceholder: 'sk-ant-...',
    consoleUrl: 'https://console.anthropic.com/settings/keys',
  },
  {
    id: 'gemini',
    name: 'Google Gemini',
    description: "Google's fast, multimodal Gemini models with massive context windows.",
    defaultModel: 'gemini-2.5-flash',
    keyPlaceholder: 'AIza...',
    consoleUrl: 'https://aistudio.google.com/app/apikey',
  },
] as ProviderInfo[]);

export const providerIds: readonly ProviderId[] = aiProviders.map((p) => p.id);

export function isProviderId(value: unknown): value is ProviderId {
  return typeof value === 'string' && (providerIds as readonly string[]).includes(value);
}

/** The provider's row; an unknown id gives the first row. */
export function getProvider(id: string): ProviderInfo {
  return aiProviders.find((p) => p.id === id) ?? aiProviders[0];
}

export const nonChatModelPattern =
  /whisper|embed|tts|transcribe|realtime|audio|moderation|guard|image|imagen|dall-e|vision-preview|search|playai|orpheus|aqa|computer-use/i;

export const modelPreferences: Readonly<Record<ProviderId, readonly RegExp[]>> = {
  sottovox: [/^openai\/gpt-oss-20b$/, /^openai\/gpt-oss-/, /^openai\/gpt-[\d.]+-mini$/, /^google\/gemini-[\d.]+-flash$/],
  groq: [/^openai\/gpt-oss-20b$/, /^openai\/gpt-oss-/, /^llama-3\.\d+-70b/, /^llama-/],
  openai: [/^gpt-[\d.]+-mini$/, /^gpt-4o-mini$/, /^gpt-[\d.]+$/],
  openrouter: [/^openai\/gpt-[\d.]+-mini$/, /^openai\/gpt-4o-mini$/, /^google\/gemini-[\d.]+-flash$/, /^anthropic\/claude-.*haiku/],
  anthropic: [/haiku/, /sonnet/],
  gemini: [/^gemini-[\d.]+-flash$/, /^gemini-[\d.]+-flash-lite$/, /^gemini-[\d.]+-flash/],
};

/** Base address of the service that serves a provider's requests. */
export function serviceBase(provider: ProviderId, services: ServiceConfig): string {
  switch (provider) {
    case 'sottovox':
      return services.bases.gateway;
    case 'groq':
      return services.bases.groq;
    case 'openai':
      return services.bases.openai;
    case 'openrouter':
      return services.bases.openrouter;
    case 'anthropic':
      return services.bases.anthropic;
    case 'gemini':
      return services.bases.gemini;
  }
}

export const anthropicVersion = '2023-06-01';

/** Headers every Anthropic request from a page carries. */
export function anthropicHeaders(key: string): Record<string, string> {
  return {
    'x-api-key': key,
    'anthropic-version': anthropicVersion,
    'anthropic-dangerous-direct-browser-access': 'true',
  };
}

/** Gemini takes the key in a header; it never travels in the address. */
export function geminiHeaders(key: string): Record<string, string> {
  return { 'x-goog-api-key': key };
}

function priceNumber(value: unknown): number {
  if (value === undefined || value === null) return 0;
  if (typeof value === 'number') return value;
  if (typeof value === 'string') return value.trim() === '' ? Number.NaN : Number(value);
  return Number.NaN;
}

function formatPrice(perMillion: number): string {
  return perMillion.toFixed(perMillion < 0.01 ? 4 : 2);
}

/**
 * "$in / 1M in | $out / 1M out" from per-token dollar prices; "Free" when both
 * are 0. A price that is negative or not a number (OpenRouter marks variable
 * pricing with "-1") gives no label rather than a wrong one.
 */
export function formatPriceLabel(pricing: unknown): string {
  if (!isRecord(pricing)) return '';
  const input = priceNumber(pricing.prompt) * 1_000_000;
  const output = priceNumber(pricing.completion) * 1_000_000;
  if (!Number.isFinite(input) || !Number.isFinite(output) || input < 0 || output < 0) return '';
  if (input === 0 && output === 0) return 'Free';
  return `$${formatPrice(input)} / 1M in | $${formatPrice(output)} / 1M out`;
}

function textField(entry: Record<string, unknown>, key: string): string | undefined {
  const value = entry[key];
  return typeof value === 'string' ? value : undefined;
}

function numberField(entry: Record<string, unknown>, key: string): number | undefined {
  const value = entry[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

function withOptional(info: ModelInfo): ModelInfo {
  const out: ModelInfo = { id: info.id, pricingLabel: info.pricingLabel };
  if (info.name !== undefined) out.name = info.name;
  if (info.created !== undefined) out.created = info.created;
  return out;
}

interface ModelListRoute {
  path: string;
  headers: Record<string, string>;
  listKey: 'data' | 'models';
  build: (entry: Record<string, unknown>) => ModelInfo | undefined;
}

function modelListRoute(provider: ProviderId, key: string): ModelListRoute {
  const bearer = { Authorization: `Bearer ${key}` };
  switch (provider) {
    case 'groq':
      return {
        path: '/openai/v1/models',
        headers: bearer,
        listKey: 'data',
        build: (e) => {
          const id = textField(e, 'id');
          if (id === undefined || e.active === false) return undefined;
          return { id, pricingLabel: '', created: numberField(e, 'created') };
        },
      };
    case 'openai':
      return {
        path: '/v1/models',
        headers: bearer,
        listKey: 'data',
        build: (e) => {
          const id = textField(e, 'id');
          if (id === undefined || !(id.startsWith('gpt-') || /^o\d/.test(id))) return undefined;
          return { id, pricingLabel: '', created: numberField(e, 'created') };
        },
      };
    case 'openrouter':
    case 'sottovox':
      return {
        path: '/models',
        headers: bearer,
        listKey: 'data',
        build: (e) => {
          const id = textField(e, 'id');
          if (id === undefined) return undefined;
          const modalities = isRecord(e.architecture) ? e.architecture.output_modalities : undefined;
          if (Array.isArray(modalities) && !modalities.includes('text')) return undefined;
          return {
            id,
            name: textField(e, 'name'),
            pricingLabel: formatPriceLabel(e.pricing),
            created: numberField(e, 'created'),
          };
        },
      };
    case 'anthropic':
      return {
        path: '/v1/models?limit=100',
        headers: anthropicHeaders(key),
        listKey: 'data',
        build: (e) => {
          const id = textField(e, 'id');
          if (id === undefined) return undefined;
          const createdAt = textField(e, 'created_at');
          const ms = createdAt === undefined ? Number.NaN : Date.parse(createdAt);
          return {
            id,
            name: textField(e, 'display_name'),
            pricingLabel: '',
            created: Number.isFinite(ms) ? Math.floor(ms / 1000) : undefined,
          };
        },
      };
    case 'gemini':
      return {
        path: '/v1beta/models?pageSize=1000',
        headers: geminiHeaders(key),
        listKey: 'models',
        build: (e) => {
          const name = textField(e, 'name');
          const methods = e.supportedGenerationMethods;
          if (name === undefined || !Array.isArray(methods) || !methods.includes('generateContent')) return undefined;
          return {
            id: name.replace(/^models\//, ''),
            name: textField(e, 'displayName'),
            pricingLabel: '',
          };
        },
      };
  }
}

/**
 * The provider's chat models in the service's order. Fails with "HTTP <status>"
 * on a non-2xx answer, with the time-limit error, or with the network's or the
 * JSON reader's error.
 */
export async function listModels(provider: string, key: string, ports?: HttpPorts): Promise<ModelInfo[]> {
  const trimmed = key.trim();
  if (trimmed === '' || !isProviderId(provider)) return [];
  const services = servicesOf(ports);
  const route = modelListRoute(provider, trimmed);
  const body = await timedRequest(
    fetchOf(ports),
    serviceBase(provider, services) + route.path,
    { method: 'GET', headers: route.headers },
    services.timeouts.modelListMs,
    async (response) => {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return (await response.json()) as unknown;
    },
  );
  const entries = isRecord(body) ? listOf(body[route.listKey]) : [];
  const models: ModelInfo[] = [];
  for (const entry of entries) {
    if (!isRecord(entry)) continue;
    const info = route.build(entry);
    if (info && !nonChatModelPattern.test(info.id)) models.push(withOptional(info));
  }
  return models;
}

// --- Which model is in use -------------------------------------------------

async function storedText(store: StoreHandle, key: 'selected-provider' | 'selected-model' | 'groq-model'): Promise<string> {
  const value = await readSetting(store, key);
  return typeof value === 'string' ? value : '';
}

async function storedModels(store: StoreHandle): Promise<Record<string, unknown>> {
  const value = await readSetting(store, 'normal-models');
  return isRecord(value) ? { ...value } : {};
}

/** The provider whose language model does clean-up and answers; "groq" when unset. */
export async function getSelectedProvider(store: StoreHandle): Promise<string> {
  const selected = await storedText(store, 'selected-provider');
  return selected === '' ? 'groq' : selected;
}

export async function getProviderModel(store: StoreHandle, provider: string): Promise<string> {
  const chosen = (await storedModels(store))[provider];
  if (typeof chosen === 'string' && chosen !== '') return chosen;
  if (provider === (await getSelectedProvider(store))) {
    const selectedModel = await storedText(store, 'selected-model');
    if (selectedModel !== '') return selectedModel;
  }
  if (provider === 'groq') {
    const groqModel = await storedText(store, 'groq-model');
    if (groqModel !== '') return groqModel;
  }
  return getProvider(provider).defaultModel;
}

export async function setProviderModel(store: StoreHandle, provider: string, model: string): Promise<void> {
  const models = await storedModels(store);
  models[provider] = model;
  await setSetting(store, 'normal-models', models);
  await setSetting(store, 'selected-model', model);
  if (provider === 'groq') await setSetting(store, 'groq-model', model);
  await store.save();
}

/** Makes provider the selected one, remembering the old provider's model; answers the model now in use. */
export async function switchProvider(store: StoreHandle, provider: string): Promise<string> {
  const old = await getSelectedProvider(store);
  const oldModel = await getProviderModel(store, old);
  const newModel = await getProviderModel(store, provider);
  const models = await storedModels(store);
  models[old] = oldModel;
  models[provider] = newModel;
  await setSetting(store, 'normal-models', models);
  await setSetting(store, 'selected-provider', provider);
  await setSetting(store, 'selected-model', newModel);
  await store.save();
  return newModel;
}

// --- Recommendation --------------------------------------------------------

const idCollator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

/** Newest first when every model has a date; otherwise, and for ties, ids in descending natural order. */
export function sortModelsForRecommendation(models: readonly ModelInfo[]): ModelInfo[] {
  const allDated = models.every((m) => typeof m.created === 'number' && Number.isFinite(m.created));
  return [...models].sort((a, b) => {
    if (allDated && a.created !== b.created) return (b.created as number) - (a.created as number);
    return idCollator.compare(b.id, a.id);
  });
}

export function recommendedModel(provider: string, models: readonly ModelInfo[]): string | null {
  if (models.length === 0) return null;
  const sorted = sortModelsForRecommendation(models);
  const patterns = isProviderId(provider) ? modelPreferences[provider] : [];
  for (const pattern of patterns) {
    const hit = sorted.find((m) => pattern.test(m.id));
    if (hit) return hit.id;
  }
  return sorted[0].id;
}

export function checkModelOffered(provider: string, current: string, models: readonly ModelInfo[]): ModelCheck {
  if (models.length === 0) return { status: 'unknown', model: current };
  if (current !== '' && models.some((m) => m.id === current)) return { status: 'unchanged', model: current };
  return { status: 'replaced', model: recommendedModel(provider, models) as string, previous: current };
}

// One system prompt and one user message to the selected provider's chat API.
// Never fails: the caller gets its fallback text back, and the failure is logged.

import {
  errorText,
  fetchOf,
  hideKey,
  isRecord,
  listOf,
  logQuietly,
  maskedForLog,
  readJsonLoosely,
  serviceErrorMessage,
  servicesOf,
  timedRequest,
  type LoggingPorts,
} from './http';
import { anthropicHeaders, geminiHeaders, type ProviderId } from './providers';
import type { ServiceConfig } from './serviceConfig';

export interface CompletionRequest {
  provider: string;
  apiKey: string;
  model: string;
  prompt: string;
  fallbackText: string;
  systemPrompt?: string;
  temperature?: number;
}

export type OpenAiStyleProvider = Extract<ProviderId, 'groq' | 'openai' | 'openrouter' | 'sottovox'>;

export function isOpenAiStyle(provider: string): provider is OpenAiStyleProvider {
  return provider === 'groq' || provider === 'openai' || provider === 'openrouter' || provider === 'sottovox';
}

export const jsonContentType = { 'Content-Type': 'application/json' } as const;

/** Chat-completions address and headers of an OpenAI-style provider. */
export function openAiStyleEndpoint(
  provider: OpenAiStyleProvider,
  key: string,
  services: ServiceConfig,
): { url: string; headers: Record<string, string> } {
  const headers: Record<string, string> = { Authorization: `Bearer ${key}`, ...jsonContentType };
  switch (provider) {
    case 'groq':
      return { url: `${services.bases.groq}/openai/v1/chat/completions`, headers };
    case 'openai':
      return { url: `${services.bases.openai}/v1/chat/completions`, headers };
    case 'openrouter':
    case 'sottovox':
      return {
        url: `${provider === 'openrouter' ? services.bases.openrouter : services.bases.gateway}/chat/completions`,
        headers: { ...headers, 'HTTP-Referer': services.referer, 'X-Title': 'Sottovox' },
      };
  }
}

/** A system prompt counts only when it is not empty. */
export function hasSystemPrompt(request: { systemPrompt?: string }): request is { systemPrompt: string } {
  return typeof request.systemPrompt === 'string' && request.systemPrompt !== '';
}

export function chatMessages(request: CompletionRequest): Array<{ role: string; content: string }> {
  const user = { role: 'user', content: request.prompt };
  return hasSystemPrompt(request) ? [{ role: 'system', content: request.systemPrompt }, user] : [user];
}

export function hasTemperature(request: { temperature?: number }): request is { temperature: number } {
  return typeof request.temperature === 'number';
}

/** Gemini's model id without a leading "models/", encoded for the path. */
export function geminiGenerateUrl(model: string, services: ServiceConfig): string {
  const id = model.replace(/^models\//, '');
  return `${services.bases.gemini}/v1beta/models/${encodeURIComponent(id)}:generateContent`;
}

export function geminiRequestHeaders(key: string): Record<string, string> {
  return { ...geminiHeaders(key), ...jsonContentType };
}

export function anthropicRequestHeaders(key: string): Record<string, string> {
  const { 'anthropic-dangerous-direct-browser-access': direct, ...versioned } = anthropicHeaders(key);
  return { ...versioned, ...jsonContentType, 'anthropic-dangerous-direct-browser-access': direct };
}

/** The text at a path of nested records and lists, or undefined. */
export function textAt(value: unknown, ...path: Array<string | number>): string | undefined {
  let at: unknown = value;
  for (const step of path) {
    if (typeof step === 'number') at = listOf(at)[step];
    else at = isRecord(at) ? at[step] : undefined;
  }
  return typeof at === 'string' ? at : undefined;
}

interface CompletionShape {
  url: string;
  headers: Record<string, string>;
  body: Record<string, unknown>;
  answer: (reply: unknown) => string | undefined;
  errorLabel: string;
}

function completionShape(request: CompletionRequest, key: string, services: ServiceConfig): CompletionShape | undefined {
  const { provider } = request;
  if (isOpenAiStyle(provider)) {
    const body: Record<string, unknown> = { model: request.model, messages: chatMessages(request) };
    if (hasTemperature(request)) body.temperature = request.temperature;
    return {
      ...openAiStyleEndpoint(provider, key, services),
      body,
      answer: (reply) => textAt(reply, 'choices', 0, 'message', 'content'),
      errorLabel: `LLM Error (${provider}):`,
    };
  }
  if (provider === 'anthropic') {
    const body: Record<string, unknown> = {
      model: request.model,
      max_tokens: 2048,
      messages: [{ role: 'user', content: request.prompt }],
    };
    if (hasSystemPrompt(request)) body.system = request.systemPrompt;
    if (hasTemperature(request)) body.temperature = request.temperature;
    return {
      url: `${services.bases.anthropic}/v1/messages`,
      headers: anthropicRequestHeaders(key),
      body,
      answer: (reply) => textAt(reply, 'content', 0, 'text'),
      errorLabel: 'LLM Error (Anthropic):',
    };
  }
  if (provider === 'gemini') {
    const body: Record<string, unknown> = { contents: [{ parts: [{ text: request.prompt }] }] };
    if (hasSystemPrompt(request)) body.systemInstruction = { parts: [{ text: request.systemPrompt }] };
    if (hasTemperature(request)) body.generationConfig = { temperature: request.temperature };
    return {
      url: geminiGenerateUrl(request.model, services),
      headers: geminiRequestHeaders(key),
      body,
      answer: (reply) => textAt(reply, 'candidates', 0, 'content', 'parts', 0, 'text'),
      errorLabel: 'LLM Error (Gemini):',
    };
  }
  return undefined;
}

/** The model's answer, trimmed, or the request's fallbackText. Never fails. */
export async function requestCompletion(request: CompletionRequest, ports?: LoggingPorts): Promise<string> {
  const key = request.apiKey.trim();
  if (key === '') return request.fallbackText;
  const services = servicesOf(ports);
  const shape = completionShape(request, key, services);
  if (!shape) return request.fallbackText;
  const out = ports?.console ?? console;
  try {
    const text = await timedRequest(
      fetchOf(ports),
      shape.url,
      { method: 'POST', headers: shape.headers, body: JSON.stringify(shape.body) },
      services.timeouts.completionMs,
      async (response) => {
        if (!response.ok) {
          const body = await readJsonLoosely(response);
          out.error(shape.errorLabel, response.status, maskedForLog(JSON.stringify(body), key));
          throw new Error(serviceErrorMessage(body) ?? `HTTP ${response.status}`);
        }
        return shape.answer(await response.json());
      },
    );
    const trimmed = (text ?? '').trim();
    return trimmed === '' ? request.fallbackText : trimmed;
  } catch (error) {
    const message = hideKey(errorText(error), key);
    out.error(`LLM refinement failed using ${request.provider}/${request.model}:`, maskedForLog(message, key));
    logQuietly(ports, { area: 'refine', provider: request.provider, message: `${request.model}: ${message}` });
    return request.fallbackText;
  }
}

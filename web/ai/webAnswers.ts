// Answers to spoken questions, with the provider's own web search when asked
// for, and the sources the reply names. Falls back to a plain completion.

import {
  anthropicRequestHeaders,
  chatMessages,
  geminiGenerateUrl,
  geminiRequestHeaders,
  hasSystemPrompt,
  hasTemperature,
  openAiStyleEndpoint,
  requestCompletion,
  textAt,
  type CompletionRequest,
} from './chat';
import {
  errorText,
  fetchOf,
  hideKey,
  isRecord,
  listOf,
  logQuietly,
  readJsonLoosely,
  serviceErrorMessage,
  servicesOf,
  timedRequest,
  type LoggingPorts,
} from './http';
import type { ServiceConfig } from './serviceConfig';

export interface AnswerRequest extends CompletionRequest {
  webSearch: boolean;
}

export interface AnswerSource {
  url: string;
  title: string;
}

export interface WebAnswer {
  answer: string;
  sources: AnswerSource[];
  searched: boolean;
}

export const groqSearchModel = 'groq/compound-mini';
export const maxAnswerSources = 5;

// "[label](address)": a label of 1 to 120 UTF-16 units without "]", an address
// that starts with "http://" or "https://" exactly as written (lower case), up
// to the first white space or ")".
const markdownLink = /\[([^\]]{1,120})\]\((https?:\/\/[^\s)]+)\)/g;

export function stripMarkdownLinks(text: string): string {
  return text.replace(markdownLink, (_match, label: string) => label);
}

function hostTitle(url: string): string {
  try {
    return new URL(url).hostname.replace(/^www\./i, '') || url;
  } catch {
    return url;
  }
}

/** Up to five distinct http(s) sources: the provider's own citations first, then the answer's links. */
export function extractSources(provider: string, reply: unknown, answerText: string): AnswerSource[] {
  const sources: AnswerSource[] = [];
  const add = (url: unknown, title: unknown) => {
    if (typeof url !== 'string' || !/^https?:\/\//i.test(url)) return;
    if (sources.some((s) => s.url === url)) return;
    const named = typeof title === 'string' ? title.trim() : '';
    sources.push({ url, title: named !== '' ? named : hostTitle(url) });
  };
  const field = (value: unknown, key: string) => (isRecord(value) ? value[key] : undefined);

  if (provider === 'anthropic') {
    for (const block of listOf(field(reply, 'content'))) {
      for (const citation of listOf(field(block, 'citations'))) add(field(citation, 'url'), field(citation, 'title'));
    }
  } else if (provider === 'gemini') {
    const candidate = listOf(field(reply, 'candidates'))[0];
    for (const chunk of listOf(field(field(candidate, 'groundingMetadata'), 'groundingChunks'))) {
      const web = field(chunk, 'web');
      add(field(web, 'uri'), field(web, 'title'));
    }
  } else {
    const message = field(listOf(field(reply, 'choices'))[0], 'message');
    for (const annotation of listOf(field(message, 'annotations'))) {
      const citation = field(annotation, 'url_citation');
      add(field(citation, 'url') ?? field(annotation, 'url'), field(citation, 'title') ?? field(annotation, 'title'));
    }
    for (const tool of listOf(field(message, 'executed_tools'))) {
      for (const result of listOf(field(field(tool, 'search_results'), 'results'))) {
        add(field(result, 'url'), field(result, 'title'));
      }
    }
  }
  for (const match of answerText.matchAll(markdownLink)) add(match[2], match[1]);
  return sources.slice(0, maxAnswerSources);
}

interface SearchShape {
  url: string;
  headers: Record<string, string>;
  body: Record<string, unknown>;
  answer: (reply: unknown) => string;
}

function joinTexts(items: unknown[], accept: (item: unknown) => boolean): string {
  return items
    .filter(accept)
    .map((item) => textAt(item, 'text') ?? '')
    .join('');
}

function searchShape(request: AnswerRequest, key: string, services: ServiceConfig): SearchShape | undefined {
  const { provider } = request;
  switch (provider) {
    case 'anthropic': {
      const body: Record<string, unknown> = { model: request.model, max_tokens: 2048 };
      // An empty system prompt is still sent here; only an absent one is left out.
      if (typeof request.systemPrompt === 'string') body.system = request.systemPrompt;
      body.messages = [{ role: 'user', content: request.prompt }];
      body.tools = [{ type: 'web_search_20250305', name: 'web_search', max_uses: 2 }];
      return {
        url: `${services.bases.anthropic}/v1/messages`,
        headers: anthropicRequestHeaders(key),
        body,
        answer: (reply) =>
          joinTexts(listOf(isRecord(reply) ? reply.content : undefined), (b) => isRecord(b) && b.type === 'text'),
      };
    }
    case 'gemini': {
      const body: Record<string, unknown> = { contents: [{ parts: [{ text: request.prompt }] }] };
      if (hasSystemPrompt(request)) body.systemInstruction = { parts: [{ text: request.systemPrompt }] };
      body.tools = [{ google_search: {} }];
      return {
        url: geminiGenerateUrl(request.model, services),
        headers: geminiRequestHeaders(key),
        body,
        answer: (reply) => {
          const candidate = isRecord(reply) ? listOf(reply.candidates)[0] : undefined;
          const content = isRecord(candidate) ? candidate.content : undefined;
          return joinTexts(listOf(isRecord(content) ? content.parts : undefined), () => true);
        },
      };
    }
    case 'groq':
    case 'openrouter':
    case 'sottovox': {
      const body: Record<string, unknown> = {
        model: provider === 'groq' ? groqSearchModel : request.model,
        messages: chatMessages(request),
      };
      if (hasTemperature(request)) body.temperature = request.temperature;
      if (provider !== 'groq') body.plugins = [{ id: 'web', engine: 'exa', max_results: maxAnswerSources }];
      return {
        ...openAiStyleEndpoint(provider, key, services),
        body,
        answer: (reply) => textAt(reply, 'choices', 0, 'message', 'content') ?? '',
      };
    }
    default:
      return undefined;
  }
}

async function plainAnswer(request: AnswerRequest, ports: LoggingPorts | undefined): Promise<WebAnswer> {
  const { webSearch: _unused, ...completion } = request;
  const text = await requestCompletion({ ...completion, fallbackText: '' }, ports);
  return { answer: stripMarkdownLinks(text), sources: [], searched: false };
}

/** The answer to a question, searched where asked and offered. Never fails. */
export async function fetchAnswer(request: AnswerRequest, ports?: LoggingPorts): Promise<WebAnswer> {
  const key = request.apiKey.trim();
  const services = servicesOf(ports);
  const shape = request.webSearch && key !== '' ? searchShape(request, key, services) : undefined;
  if (!shape) return plainAnswer(request, ports);
  try {
    const found = await timedRequest(
      fetchOf(ports),
      shape.url,
      { method: 'POST', headers: shape.headers, body: JSON.stringify(shape.body) },
      services.timeouts.searchMs,
      async (response) => {
        if (!response.ok) {
          const body = await readJsonLoosely(response);
          throw new Error(serviceErrorMessage(body) ?? `HTTP ${response.status}`);
        }
        const reply = (await response.json()) as unknown;
        return { reply, text: shape.answer(reply) };
      },
    );
    const trimmed = found.text.trim();
    if (trimmed === '') return plainAnswer(request, ports);
    return {
      answer: stripMarkdownLinks(trimmed),
      sources: extractSources(request.provider, found.reply, found.text),
      searched: true,
    };
  } catch (error) {
    logQuietly(ports, {
      area: 'question',
      provider: request.provider,
      message: `web search (${request.model}): ${hideKey(errorText(error), key)}`,
    });
    return plainAnswer(request, ports);
  }
}

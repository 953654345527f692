// A stand-in for the six AI services, for tests only: listens on 127.0.0.1,
// answers every route the clients use, and stops by itself.
//
// Each service lives under its own path prefix, so one server stands for all
// six base addresses:
//   groq       <origin>/groq              openai   <origin>/openai
//   openrouter <origin>/openrouter/api/v1 anthropic <origin>/anthropic
//   gemini     <origin>/gemini            gateway  <origin>/gateway/v1
// and the product's feedback service under <origin>/feedback (POST /api/feedback, no key: it
// answers 200 to a JSON body with the marker header "X-Sottovox", 400 without the marker).
//
// What a request gets is chosen by its key (the Bearer token, "x-api-key" or
// "x-goog-api-key"):
//   mock-missing      2xx without the fields the clients read
//   mock-badjson      2xx with a body that is not JSON
//   mock-empty        2xx whose answer text is empty
//   mock-error-NNN    status NNN with {"error":{"message":"Mock error NNN"}}
//   mock-html-NNN     status NNN with an HTML page
//   mock-drop         the connection is dropped without an answer
//   mock-hang         no answer until the server stops
//   anything else     a success, except on the model lists
// The model lists stand for a key check: they answer only the mock's own keys (mockValidKey and
// every other key starting with "mock-"); any other key gets 401, as a wrong key gets from a service.
// A test can also queue exact answers: POST /__mock/script with
// {"answers": [{status?, json? | text? | drop? | hang?, path?}]}; each queued
// answer serves the next request whose path contains `path` (any request when
// absent). GET /__mock/requests lists what came in; POST /__mock/reset clears
// both; POST /__mock/stop stops the server.
//
// Run: node mock-provider/server.mjs [--port N] [--lifetime-s N]

import { createServer } from 'node:http';
import { pathToFileURL } from 'node:url';

const maxBodyBytes = 30 * 1024 * 1024;
const maxRecorded = 500;
const maxConnections = 256;
const defaultLifetimeMs = 15 * 60 * 1000;

export const servicePrefixes = {
  groq: '/groq',
  openai: '/openai',
  openrouter: '/openrouter/api/v1',
  anthropic: '/anthropic',
  gemini: '/gemini',
  gateway: '/gateway/v1',
  feedback: '/feedback',
};

/** The base addresses of the six services on a server at origin. */
export function mockServiceBases(origin) {
  return Object.fromEntries(
    Object.entries(servicePrefixes)
      .filter(([id]) => id !== 'feedback')
      .map(([id, prefix]) => [id, origin + prefix]),
  );
}

/** The feedback service's base address on a server at origin. */
export const mockFeedbackBase = (origin) => origin + servicePrefixes.feedback;

/** A key the model lists accept, as a real service accepts a valid key. */
export const mockValidKey = 'mock-key';

/** The model lists refuse every key that is not one of the mock's own. */
const isMockKey = (key) => key.startsWith('mock-');

export const mockTranscript = 'Mock transcript.';
export const mockAnswer = 'Mock answer.';
export const mockSources = [
  { url: 'https://www.example.org/first', title: 'First source' },
  { url: 'https://news.example.com/second', title: '' },
];

const created = 1_735_689_600; // 2025-01-01

const modelLists = {
  groq: {
    object: 'list',
    data: [
      { id: 'llama-3.3-70b-versatile', object: 'model', active: true, created },
      { id: 'openai/gpt-oss-20b', object: 'model', active: true, created: created + 1 },
      { id: 'retired-model', object: 'model', active: false, created },
      { id: 'whisper-large-v3', object: 'model', active: true, created },
    ],
  },
  openai: {
    object: 'list',
    data: ['gpt-4o', 'gpt-4o-mini', 'o3-mini', 'whisper-1', 'dall-e-3', 'text-embedding-3-small'].map((id, i) => ({
      id,
      object: 'model',
      created: created + i,
    })),
  },
  openrouter: {
    data: [
      {
        id: 'openai/gpt-4o-mini',
        name: 'OpenAI: GPT-4o-mini',
        created,
        pricing: { prompt: '0.00000015', completion: '0.0000006' },
        architecture: { output_modalities: ['text'] },
      },
      { id: 'meta-llama/llama-3.3-70b-instruct:free', name: 'Llama 3.3 70B (free)', created, pricing: { prompt: '0', completion: '0' } },
      { id: 'openai/gpt-image-1', name: 'Image', created, architecture: { output_modalities: ['image'] } },
    ],
  },
  anthropic: {
    data: [
      { id: 'claude-sonnet-4-5', display_name: 'Claude Sonnet 4.5', created_at: '2025-09-29T00:00:00Z', type: 'model' },
      { id: 'claude-haiku-4-5', display_name: 'Claude Haiku 4.5', created_at: '2025-10-01T00:00:00Z', type: 'model' },
    ],
    has_more: false,
  },
  gemini: {
    models: [
      { name: 'models/gemini-2.5-flash', displayName: 'Gemini 2.5 Flash', supportedGenerationMethods: ['generateContent', 'countTokens'] },
      { name: 'models/text-embedding-004', displayName: 'Embedding', supportedGenerationMethods: ['embedContent'] },
    ],
  },
};
modelLists.gateway = modelLists.openrouter;

function routeOf(service, method, path) {
  if (service === 'feedback') return method === 'POST' && path === '/api/feedback' ? 'feedback' : undefined;
  const openAiStyle = {
    groq: '/openai/v1',
    openai: '/v1',
    openrouter: '',
    gateway: '',
  }[service];
  if (openAiStyle !== undefined) {
    if (method === 'GET' && path === `${openAiStyle}/models`) return 'models';
    if (method === 'POST' && path === `${openAiStyle}/audio/transcriptions`) return 'transcription';
    if (method === 'POST' && path === `${openAiStyle}/chat/completions`) return 'chat';
    return undefined;
  }
  if (service === 'anthropic') {
    if (method === 'GET' && path === '/v1/models') return 'models';
    if (method === 'POST' && path === '/v1/messages') return 'messages';
    return undefined;
  }
  if (method === 'GET' && path === '/v1beta/models') return 'models';
  if (method === 'POST' && /^\/v1beta\/models\/[^/]+:generateContent$/.test(path)) return 'generate';
  return undefined;
}

function keyOf(headers) {
  const bearer = /^Bearer (.+)$/.exec(headers.authorization ?? '');
  return bearer?.[1] ?? headers['x-api-key'] ?? headers['x-goog-api-key'] ?? '';
}

/** The fields of a multipart body: text values, and name/type/size of files. */
function multipartFields(body, contentType) {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/.exec(contentType)?.slice(1).find(Boolean);
  if (!boundary) return undefined;
  const fields = [];
  const delimiter = Buffer.from(`--${boundary}`);
  let start = body.indexOf(delimiter);
  while (start !== -1) {
    const next = body.indexOf(delimiter, start + delimiter.length);
    if (next === -1) break;
    const part = body.subarray(start + delimiter.length + 2, next - 2); // drop CRLFs around the part
    const split = part.indexOf('\r\n\r\n');
    if (split !== -1) {
      const head = part.subarray(0, split).toString('utf8');
      const data = part.subarray(split + 4);
      const name = /name="([^"]*)"/.exec(head)?.[1];
      const filename = /filename="([^"]*)"/.exec(head)?.[1];
      const type = /content-type:\s*([^\r\n]+)/i.exec(head)?.[1];
      fields.push(
        filename === undefined
          ? { name, value: data.toString('utf8') }
          : { name, filename, type, size: data.length, magic: data.subarray(0, 4).toString('latin1') },
      );
    }
    start = next;
  }
  return fields;
}

function parseBody(raw, contentType) {
  if (raw.length === 0) return undefined;
  if (contentType.startsWith('multipart/form-data')) return multipartFields(raw, contentType);
  try {
    return JSON.parse(raw.toString('utf8'));
  } catch {
    return raw.toString('utf8');
  }
}

function searched(route, body) {
  if (!body || typeof body !== 'object') return false;
  if (route === 'chat') return Array.isArray(body.plugins) || body.model === 'groq/compound-mini';
  return Array.isArray(body.tools);
}

/** The success body of a route; `text` is the answer text to put in it. */
function successBody(service, route, body, text) {
  const search = searched(route, body);
  switch (route) {
    case 'models':
      return modelLists[service];
    case 'transcription':
      return { text };
    case 'chat': {
      const message = { role: 'assistant', content: text };
      if (search && body.plugins) {
        message.annotations = mockSources.map((s) => ({ type: 'url_citation', url_citation: { url: s.url, title: s.title } }));
      } else if (search) {
        message.executed_tools = [{ type: 'search', search_results: { results: mockSources } }];
      }
      return { id: 'mock', object: 'chat.completion', choices: [{ index: 0, message, finish_reason: 'stop' }] };
    }
    case 'messages':
      return {
        id: 'msg_mock',
        type: 'message',
        role: 'assistant',
        content: search
          ? [
              { type: 'server_tool_use', id: 'srvtoolu_1', name: 'web_search' },
              { type: 'text', text, citations: mockSources.map((s) => ({ type: 'web_search_result_location', ...s })) },
            ]
          : [{ type: 'text', text }],
      };
    case 'generate': {
      const candidate = { content: { role: 'model', parts: [{ text }] }, finishReason: 'STOP' };
      if (search) candidate.groundingMetadata = { groundingChunks: mockSources.map((s) => ({ web: { uri: s.url, title: s.title } })) };
      return { candidates: [candidate] };
    }
  }
  return {};
}

function answerByKey(key) {
  if (key === 'mock-missing') return { json: {} };
  if (key === 'mock-badjson') return { text: '{"choices": [', contentType: 'application/json' };
  if (key === 'mock-drop') return { drop: true };
  if (key === 'mock-hang') return { hang: true };
  const error = /^mock-(error|html)-(\d{3})$/.exec(key);
  if (error) {
    const status = Number(error[2]);
    return error[1] === 'error'
      ? { status, json: { error: { message: `Mock error ${status}`, type: 'mock_error' } } }
      : { status, text: `<html><body><h1>${status}</h1></body></html>`, contentType: 'text/html' };
  }
  return undefined;
}

/**
 * Starts the server on 127.0.0.1. Options: port (0 picks a free one),
 * lifetimeMs (the server stops by itself after it, default 15 minutes).
 */
export function startMockProvider({ port = 0, lifetimeMs = defaultLifetimeMs } = {}) {
  const requests = [];
  let script = [];
  const sockets = new Set();

  const send = (res, status, payload, contentType = 'application/json') => {
    res.writeHead(status, {
      'Content-Type': contentType,
      'Access-Control-Allow-Origin': '*',
    });
    res.end(typeof payload === 'string' ? payload : JSON.stringify(payload));
  };

  const deliver = (req, res, answer, success) => {
    if (answer.drop) {
      req.socket.destroy();
      return;
    }
    if (answer.hang) return; // the socket is destroyed when the server stops
    if (answer.json !== undefined) return send(res, answer.status ?? 200, answer.json);
    if (answer.text !== undefined) return send(res, answer.status ?? 200, answer.text, answer.contentType ?? 'text/plain');
    send(res, answer.status ?? 200, success());
  };

  const control = (req, res, path, body) => {
    if (req.method === 'GET' && path === '/__mock/requests') return send(res, 200, requests);
    if (req.method === 'POST' && path === '/__mock/script') {
      const answers = Array.isArray(body?.answers) ? body.answers : [];
      script.push(...answers);
      return send(res, 200, { queued: script.length });
    }
    if (req.method === 'POST' && path === '/__mock/reset') {
      requests.length = 0;
      script = [];
      return send(res, 200, {});
    }
    if (req.method === 'POST' && path === '/__mock/stop') {
      send(res, 200, {});
      setImmediate(() => void stop());
      return;
    }
    send(res, 404, { error: { message: `No mock control route ${req.method} ${path}` } });
  };

  // The feedback service takes no key; it wants its marker header and a JSON body. A scripted
  // answer (path "/api/feedback") replaces the 200, e.g. {status: 429} or {status: 500}.
  const feedback = (req, res, path, body) => {
    const scripted = script.findIndex((a) => a.path === undefined || path.includes(a.path));
    if (scripted !== -1) return deliver(req, res, script.splice(scripted, 1)[0], () => ({ ok: true }));
    if (!req.headers['x-sottovox']) return send(res, 400, { error: { message: 'Missing X-Sottovox header' } });
    if (!(req.headers['content-type'] ?? '').startsWith('application/json') || typeof body !== 'object' || body === null) {
      return send(res, 400, { error: { message: 'The feedback must be a JSON object' } });
    }
    send(res, 200, { ok: true });
  };

  const handle = (req, res, raw) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const path = url.pathname;
    if (req.method === 'OPTIONS') {
      // CORS preflight: the pages call the services from their own origin.
      res.writeHead(204, {
        'Access-Control-Allow-Origin': '*',
        'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
        'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] ?? '*',
        'Access-Control-Max-Age': '600',
      });
      res.end();
      return;
    }
    const contentType = req.headers['content-type'] ?? '';
    const body = parseBody(raw, contentType);
    if (path.startsWith('/__mock/')) return control(req, res, path, body);

    const service = Object.keys(servicePrefixes).find((id) => path.startsWith(`${servicePrefixes[id]}/`));
    const servicePath = service ? path.slice(servicePrefixes[service].length) : path;
    const route = service ? routeOf(service, req.method, servicePath) : undefined;
    const key = keyOf(req.headers);
    requests.push({
      method: req.method,
      service: service ?? null,
      route: route ?? null,
      path: servicePath,
      query: Object.fromEntries(url.searchParams),
      headers: req.headers,
      headerOrder: req.rawHeaders.filter((_, i) => i % 2 === 0),
      body,
    });
    if (requests.length > maxRecorded) requests.shift();

    if (!route) return send(res, 404, { error: { message: `Unknown route ${req.method} ${path}` } });
    if (route === 'feedback') return feedback(req, res, path, body);
    if (url.searchParams.has('key')) return send(res, 400, { error: { message: 'The key must not travel in the address' } });
    if (key === '') return send(res, 401, { error: { message: 'Missing API key' } });

    const scripted = script.findIndex((a) => a.path === undefined || path.includes(a.path));
    if (route === 'models' && scripted === -1 && !isMockKey(key)) {
      return send(res, 401, { error: { message: 'Invalid API Key', type: 'invalid_request_error', code: 'invalid_api_key' } });
    }
    const answer = scripted === -1 ? answerByKey(key) : script.splice(scripted, 1)[0];
    const text = key === 'mock-empty' ? '' : route === 'transcription' ? mockTranscript : mockAnswer;
    if (route === 'transcription' && !answer) {
      const fields = Array.isArray(body) ? body : [];
      const file = fields.find((f) => f.name === 'file' && f.filename);
      if (!file || !fields.some((f) => f.name === 'model' && f.value)) {
        return send(res, 400, { error: { message: 'The form needs a file and a model' } });
      }
    }
    deliver(req, res, answer ?? {}, () => successBody(service, route, body, text));
  };

  const server = createServer((req, res) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > maxBodyBytes) {
        send(res, 413, { error: { message: 'Request body too large' } });
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (size <= maxBodyBytes) handle(req, res, Buffer.concat(chunks));
    });
  });
  server.maxConnections = maxConnections;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  let lifetime;
  let stopped;
  const stop = () => {
    stopped ??= new Promise((resolve) => {
      clearTimeout(lifetime);
      server.close(() => resolve());
      for (const socket of sockets) socket.destroy();
    });
    return stopped;
  };

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      lifetime = setTimeout(() => void stop(), lifetimeMs);
      lifetime.unref();
      const { port: actual } = server.address();
      const origin = `http://127.0.0.1:${actual}`;
      resolve({ origin, bases: mockServiceBases(origin), requests, stop });
    });
  });
}

function argument(name, fallback) {
  const at = process.argv.indexOf(name);
  if (at === -1) return fallback;
  const value = Number(process.argv[at + 1]);
  if (!Number.isInteger(value) || value < 0) {
    console.error(`${name} needs a whole number`);
    process.exit(2);
  }
  return value;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const port = argument('--port', 0);
  const lifetimeMs = argument('--lifetime-s', defaultLifetimeMs / 1000) * 1000;
  const mock = await startMockProvider({ port, lifetimeMs });
  console.log(`mock provider listening on ${mock.origin}`);
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => void mock.stop().then(() => process.exit(0)));
}

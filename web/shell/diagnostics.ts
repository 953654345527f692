// The pages' small failure log in "diagnostics.json": the last 200 entries, key-shaped words masked.
// Logging never delays or fails the caller.
import { openStore, type StoreHandle } from './store';

export type DiagnosticArea = 'stt' | 'refine' | 'question' | 'overlay' | 'microphone' | 'recording' | 'dictation';

export interface DiagnosticEntry {
  at: string;
  area: DiagnosticArea | string;
  provider?: string;
  status?: number;
  message: string;
}

export interface DiagnosticInput {
  area: DiagnosticArea | string;
  provider?: string;
  status?: number;
  message?: unknown;
}

export const DIAGNOSTICS_FILE = 'diagnostics.json';
export const DIAGNOSTICS_KEY = 'entries';
export const MAX_DIAGNOSTICS = 200;
const MAX_MESSAGE = 500;

// Secret-key prefixes of the services the pages talk to: OpenAI, Anthropic and OpenRouter keys
// begin with "sk", Groq keys with "gsk", restricted keys with "rk", the Sottovox gateway's with "sv".
const KEY_PREFIXES = ['gsk', 'sk', 'rk', 'sv'];
const START_OF_WORD = '(?<![A-Za-z0-9_])';
const providerKey = new RegExp(`${START_OF_WORD}(${KEY_PREFIXES.join('|')})[-_][A-Za-z0-9_-]{8,}`, 'g');
const googleKey = new RegExp(`${START_OF_WORD}AIza[A-Za-z0-9_-]{10,}`, 'g');
const bearerToken = /(bearer\s+)\S+/gi;
const keyParameter = /([?&]key=)[^&\s]+/gi;

/** Masks key-shaped words and makes the value one trimmed line of at most 500 UTF-16 units. */
function asText(value: unknown): string {
  if (value === undefined || value === null) return '';
  try {
    return String(value);
  } catch {
    // A value without a text form (no prototype, a throwing toString) must not fail the logger.
    return Object.prototype.toString.call(value);
  }
}

export function redactDiagnosticText(value: unknown): string {
  let text = asText(value);
  text = text
    .replace(providerKey, (_m, prefix: string) => `${prefix}-…`)
    .replace(googleKey, 'AIza…')
    .replace(bearerToken, '$1…')
    .replace(keyParameter, '$1…')
    .replace(/\s+/g, ' ')
    .trim();
  if (text.length <= MAX_MESSAGE) return text;
  let cut = text.slice(0, MAX_MESSAGE);
  // Never leave half of a surrogate pair at the end.
  if (/[\uD800-\uDBFF]$/.test(cut)) cut = cut.slice(0, -1);
  return cut;
}

function messageOf(message: unknown): unknown {
  if (message instanceof Error) return message.message;
  if (message !== null && typeof message === 'object' && typeof (message as { message?: unknown }).message === 'string') {
    return (message as { message: string }).message;
  }
  return message;
}

export interface DiagnosticsLog {
  logDiagnostic(input: DiagnosticInput): Promise<void>;
  readDiagnostics(): Promise<DiagnosticEntry[]>;
  clearDiagnostics(): Promise<void>;
}

export interface DiagnosticsPorts {
  /** Opens the store handle; called once, on first use. */
  openStore: () => StoreHandle;
  now: () => number;
  warn: (...args: unknown[]) => void;
}

export function createDiagnosticsLog(ports: DiagnosticsPorts): DiagnosticsLog {
  let handle: StoreHandle | undefined;
  const store = () => (handle ??= ports.openStore());
  // One chain per page keeps appends in call order, each one whole before the next starts.
  let chain: Promise<void> = Promise.resolve();

  async function append(entry: DiagnosticEntry): Promise<void> {
    const s = store();
    const stored = await s.get<unknown>(DIAGNOSTICS_KEY);
    const entries = Array.isArray(stored) ? (stored as DiagnosticEntry[]) : [];
    const next = [...entries, entry].slice(-MAX_DIAGNOSTICS);
    await s.set(DIAGNOSTICS_KEY, next);
    await s.save();
  }

  return {
    logDiagnostic(input) {
      // Made at the moment of the call; the fields keep their documented order.
      const entry = { at: new Date(ports.now()).toISOString(), area: input.area } as DiagnosticEntry;
      if (typeof input.provider === 'string' && input.provider !== '') entry.provider = input.provider;
      if (typeof input.status === 'number' && input.status !== 0 && !Number.isNaN(input.status)) entry.status = input.status;
      entry.message = redactDiagnosticText(messageOf(input.message));
      chain = chain.then(() =>
        append(entry).catch((error) => {
          ports.warn('Diagnostics not saved:', error);
        }),
      );
      return chain;
    },
    async readDiagnostics() {
      try {
        const s = store();
        await s.reload().catch(() => undefined);
        const stored = await s.get<unknown>(DIAGNOSTICS_KEY);
        return Array.isArray(stored) ? (stored as DiagnosticEntry[]) : [];
      } catch {
        return [];
      }
    },
    async clearDiagnostics() {
      const s = store();
      await s.set(DIAGNOSTICS_KEY, []);
      await s.save();
    },
  };
}

/** The log as text: the last `count` entries, oldest first, one line each. */
export function formatDiagnostics(entries: readonly DiagnosticEntry[], count = 30): string {
  if (count <= 0) return '';
  return entries
    .slice(-count)
    .map((e) => {
      let line = `${String(e.at).slice(0, 19).replace('T', ' ')} ${e.area}`;
      if (e.provider) line += `/${e.provider}`;
      if (e.status !== undefined && e.status !== null) line += ` ${e.status}`;
      return `${line}: ${e.message}`;
    })
    .join('\n');
}

const pageLog = createDiagnosticsLog({
  openStore: () => openStore(DIAGNOSTICS_FILE),
  now: () => Date.now(),
  warn: (...args) => console.warn(...args),
});

export const logDiagnostic = pageLog.logDiagnostic;
export const readDiagnostics = pageLog.readDiagnostics;
export const clearDiagnostics = pageLog.clearDiagnostics;

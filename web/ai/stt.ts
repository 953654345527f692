// One recorded segment to text through a speech-to-text service.

import {
  fetchOf,
  isRecord,
  readJsonLoosely,
  serviceErrorMessage,
  servicesOf,
  timedRequest,
  type HttpPorts,
} from './http';
import { convertToWav } from './wav';

/** A non-2xx answer of the speech-to-text service; status 402 means the account cannot pay. */
export class TranscriptionError extends Error {
  readonly status: number;
  constructor(message: string, status: number) {
    super(message);
    this.name = 'TranscriptionError';
    this.status = status;
  }
}

export interface TranscriptionPorts extends HttpPorts {
  /** Defaults to the platform's offline audio rendering. */
  toWav?: (recording: Blob) => Promise<Blob>;
}

interface SttRoute {
  url: string;
  model: string;
  wav: boolean;
  sendsPrompt: boolean;
}

function sttRoute(provider: string, ports: TranscriptionPorts | undefined): SttRoute {
  const { bases } = servicesOf(ports);
  switch (provider) {
    case 'openrouter':
    case 'sottovox': {
      const base = provider === 'openrouter' ? bases.openrouter : bases.gateway;
      return { url: `${base}/audio/transcriptions`, model: 'openai/whisper-large-v3', wav: true, sendsPrompt: false };
    }
    case 'openai':
      return { url: `${bases.openai}/v1/audio/transcriptions`, model: 'whisper-1', wav: false, sendsPrompt: true };
    default:
      return {
        url: `${bases.groq}/openai/v1/audio/transcriptions`,
        model: 'whisper-large-v3',
        wav: false,
        sendsPrompt: true,
      };
  }
}

/**
 * The transcript of one recording (as the service gave it, "" when none).
 * A non-2xx answer fails with TranscriptionError; network failures, the time
 * limit, unreadable JSON of a 2xx answer and undecodable audio pass through.
 */
export async function transcribeAudio(
  recording: Blob,
  key: string,
  provider = 'groq',
  prompt = '',
  ports?: TranscriptionPorts,
): Promise<string> {
  const route = sttRoute(provider, ports);
  const form = new FormData();
  if (route.wav) form.append('file', await (ports?.toWav ?? convertToWav)(recording), 'audio.wav');
  else form.append('file', recording, 'audio.webm');
  form.append('model', route.model);
  if (route.sendsPrompt && prompt !== '') form.append('prompt', prompt);

  const services = servicesOf(ports);
  return timedRequest(
    fetchOf(ports),
    route.url,
    // No Content-Type of our own: the form sets it with its boundary.
    { method: 'POST', headers: { Authorization: `Bearer ${key.trim()}` }, body: form },
    services.timeouts.transcriptionMs,
    async (response) => {
      if (!response.ok) {
        const body = await readJsonLoosely(response);
        throw new TranscriptionError(
          serviceErrorMessage(body) ?? `Speech recognition error ${response.status}`,
          response.status,
        );
      }
      const body = (await response.json()) as unknown;
      const text = isRecord(body) ? body.text : undefined;
      return typeof text === 'string' ? text : '';
    },
  );
}

// Speech to text of recorded segments: the provider choice in its fixed order, and up to three
// attempts per segment.
import { readApiKey, type InvokeCommand } from '../ai/keys';
import { TranscriptionError } from '../ai/stt';
import { buildVocabularyPrompt, isPromptEcho, type DictionaryEntry } from '../ai/vocabulary';
import { readSetting, type StoreHandle } from '../shell/store';
import type { DictationPorts } from './dictationPorts';

export interface SpeechToTextProvider {
  provider: string;
  apiKey: string;
}

export interface SpeechToTextChoice extends SpeechToTextProvider {
  vocabulary: string;
}

/** A segment's outcome: its text, "" for nothing usable, null when transcription failed. */
export type SegmentResult = string | null;

export const transcriptionAttempts = 3;
export const retryBaseWaitMs = 800;
export const minSegmentBytes = 400;
export const recordingMimeType = 'audio/webm';

/**
 * The first provider that applies: the gateway when it is selected and has a key, then groq, openai,
 * the gateway and openrouter, each when it has a key. Anthropic and Gemini never transcribe.
 */
export async function pickSpeechToTextProvider(
  store: StoreHandle,
  invoke: InvokeCommand,
): Promise<SpeechToTextProvider | null> {
  const selectedValue = await readSetting(store, 'selected-provider');
  const selected = typeof selectedValue === 'string' && selectedValue !== '' ? selectedValue : 'groq';
  const keys = new Map<string, Promise<string>>();
  const keyOf = (provider: string) => {
    let key = keys.get(provider);
    if (!key) {
      key = readApiKey(store, provider, invoke);
      keys.set(provider, key);
    }
    return key;
  };
  const order = selected === 'sottovox' ? ['sottovox', 'groq', 'openai', 'openrouter'] : ['groq', 'openai', 'sottovox', 'openrouter'];
  for (const provider of order) {
    const apiKey = await keyOf(provider);
    if (apiKey !== '') return { provider, apiKey };
  }
  return null;
}

/** The provider choice plus the vocabulary prompt of the personal dictionary. */
export async function lookUpSpeechToText(ports: Pick<DictationPorts, 'store' | 'invoke'>): Promise<SpeechToTextChoice | null> {
  const picked = await pickSpeechToTextProvider(ports.store, (name, args) => ports.invoke(name, args));
  if (!picked) return null;
  const dictionary = await readSetting(ports.store, 'personal-dictionary');
  const vocabulary = buildVocabularyPrompt(Array.isArray(dictionary) ? (dictionary as DictionaryEntry[]) : []);
  return { ...picked, vocabulary };
}

/** Where a recording keeps what the service said about payment. */
export interface PaymentState {
  paymentRequired: boolean;
  paymentMessage: string;
}

/**
 * One segment to text with up to three attempts, 800 ms and 1600 ms apart. HTTP 402 ends the
 * attempts at once and marks the recording. After the last failure the result is null.
 */
export async function transcribeSegment(
  ports: Pick<DictationPorts, 'transcribe' | 'logDiagnostic' | 'console' | 'clock'>,
  choice: SpeechToTextChoice | null,
  audio: Blob,
  payment: PaymentState,
): Promise<SegmentResult> {
  if (!choice) return null;
  let failure: unknown;
  for (let attempt = 1; attempt <= transcriptionAttempts; attempt++) {
    try {
      const text = await ports.transcribe(audio, choice.apiKey, choice.provider, choice.vocabulary);
      return isPromptEcho(text, choice.vocabulary) ? '' : text;
    } catch (error) {
      failure = error;
      if (error instanceof TranscriptionError && error.status === 402) {
        payment.paymentRequired = true;
        payment.paymentMessage = error.message;
        break;
      }
      if (attempt < transcriptionAttempts) {
        await new Promise<void>((resolve) => ports.clock.setTimeout(() => resolve(), retryBaseWaitMs * attempt));
      }
    }
  }
  ports.console.error('Segment transcription failed:', failure);
  void ports.logDiagnostic({
    area: 'stt',
    provider: choice.provider,
    status: failure instanceof TranscriptionError ? failure.status : undefined,
    message: failure instanceof Error ? failure.message : String(failure),
  });
  return null;
}

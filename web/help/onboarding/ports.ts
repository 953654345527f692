// What the onboarding works through: its own settings handle, the key functions for "groq", the
// overlay's broadcasts, the URL opener, Groq's model list for the key check, the microphone and the
// display frames. Tests hand in stand-ins.
import { readApiKey, saveApiKey } from '../../ai/keys';
import { fetchOf, timedRequest, type FetchLike } from '../../ai/http';
import { defaultServiceConfig } from '../../ai/serviceConfig';
import { listenPageEvent, type ListenPageEvent } from '../../shell/settingsRegistry';
import { opener } from '../../shell/services';
import { openStore, SETTINGS_FILE, type StoreHandle } from '../../shell/store';

/** The analyser side of the microphone test: one time-domain frame into `samples`. */
export interface LevelSource {
  read(samples: Uint8Array): void;
  /** Stops the microphone tracks and closes the audio context. */
  close(): void;
}

export interface OnboardingPorts {
  store: StoreHandle;
  readApiKey: (provider: string) => Promise<string>;
  saveApiKey: (provider: string, key: string) => Promise<void>;
  listen: ListenPageEvent;
  openUrl: (address: string) => Promise<void>;
  /** Resolves when Groq's model list answers 2xx to the key; rejects otherwise. */
  checkGroqKey: (key: string) => Promise<void>;
  /** Opens the default microphone with an analyser of FFT size 256. */
  openMicrophone: () => Promise<LevelSource>;
  requestFrame: (step: () => void) => number;
  cancelFrame: (id: number) => void;
}

/** Groq's OpenAI-compatible model list with the key as Bearer token; any answer outside 2xx fails. */
export function checkGroqKey(key: string, fetchLike?: FetchLike, services = defaultServiceConfig): Promise<void> {
  return timedRequest(
    fetchOf(fetchLike ? { fetch: fetchLike } : undefined),
    `${services.bases.groq}/openai/v1/models`,
    { method: 'GET', headers: { Authorization: `Bearer ${key}` } },
    services.timeouts.modelListMs,
    async (response) => {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
    },
  );
}

async function openMicrophone(): Promise<LevelSource> {
  const stream = await navigator.mediaDevices.getUserMedia({ audio: true, video: false });
  let context: AudioContext;
  try {
    context = new AudioContext();
  } catch (error) {
    stream.getTracks().forEach((t) => t.stop());
    throw error;
  }
  const analyser = context.createAnalyser();
  analyser.fftSize = 256;
  context.createMediaStreamSource(stream).connect(analyser);
  // A context made outside a user gesture may start suspended.
  void context.resume().catch(() => undefined);
  return {
    read: (samples) => analyser.getByteTimeDomainData(samples),
    close: () => {
      stream.getTracks().forEach((t) => t.stop());
      void context.close().catch(() => undefined);
    },
  };
}

// Opened once, when the module loads; a handle is only a name for the one shared state.
const onboardingStore = openStore(SETTINGS_FILE);

export function defaultOnboardingPorts(): OnboardingPorts {
  return {
    store: onboardingStore,
    readApiKey: (provider) => readApiKey(onboardingStore, provider),
    saveApiKey: (provider, key) => saveApiKey(onboardingStore, provider, key),
    listen: listenPageEvent,
    openUrl: (address) => opener.openUrl(address),
    checkGroqKey: (key) => checkGroqKey(key),
    openMicrophone,
    requestFrame: (step) => requestAnimationFrame(step),
    cancelFrame: (id) => cancelAnimationFrame(id),
  };
}

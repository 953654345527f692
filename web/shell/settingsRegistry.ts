// The one registry of the keys of "settings.json" and of the events between pages. Every value is
// stored as {value: X}; readers apply their default and normaliser on every read, writers set the
// whole value and save. Code names a setting only as a `SettingsKey` literal through the helpers of
// ./store (readSetting, writeSetting), and an event only through emitPageEvent / listenPageEvent
// below, so the compiler rejects a key or an event name that is not listed here.
// The records named here are defined by the pages that give them their meaning.
import { emitEvent, listenEvent, type BridgeEvent, type Unlisten } from './bridge';
import type { UiLanguage } from './translations';

export type ProviderId = 'sottovox' | 'groq' | 'openai' | 'openrouter' | 'anthropic' | 'gemini';

export const providerIds: readonly ProviderId[] = Object.freeze(['sottovox', 'groq', 'openai', 'openrouter', 'anthropic', 'gemini']);

/** Every key the pages store in "settings.json", besides the older plain API keys. */
export const settingsKeys = Object.freeze([
  'app-language',
  'has-completed-onboarding',
  'last-seen-version',
  'update-announced',
  'global-shortcut',
  'feature-shortcuts',
  'voice-toggles',
  'activation-settings',
  'live-preview',
  'microphone',
  'visualizer-style',
  'overlay-opacity',
  'overlay-elements',
  'overlay-position',
  'selected-provider',
  'selected-model',
  'normal-models',
  'groq-model',
  'ai-filters',
  'clipboard-trigger',
  'target-language',
  'auto-style',
  'styles',
  'app-styles',
  'recent-apps',
  'personal-dictionary',
  'dictionary-ignored',
  'voice-snippets',
  'insert-method',
  'insert-target',
  'dictation-history',
  'history-limit',
  'audio-retention',
  'question-mode',
  'last-answer',
] as const);

export type SettingsKey = (typeof settingsKeys)[number];

/** The key of a plain API key left in the settings by an older installation. */
export type LegacyApiKeySetting = `${ProviderId}-api-key`;

export function legacyApiKeySetting(provider: ProviderId): LegacyApiKeySetting {
  return `${provider}-api-key`;
}

/** Every key a page may read or write in "settings.json". */
export type StoredKey = SettingsKey | LegacyApiKeySetting;

/** Settings-change events carry the stored {value: X}; the language event carries the bare text. */
export interface PageEventPayloads {
  'filters-changed': { value: unknown };
  'visualizer-changed': { value: unknown };
  'overlay-opacity-changed': { value: unknown };
  'overlay-elements-changed': { value: unknown };
  'overlay-position-changed': { value: unknown };
  'overlay-placement': Record<string, never>;
  'recording-state': { state: 'handsfree' | 'idle' };
  'dictation-finished': { text: string };
  'answer-pending': unknown;
  'answer-ready': unknown;
  'app-language-changed': UiLanguage;
  'hotkey-pressed': null;
  'hotkey-released': null;
  'feature-hotkey-pressed': string;
  'show-last-answer': null;
  'answer-close-requested': null;
}

export type PageEventName = keyof PageEventPayloads;

export type PageEventHandler<N extends PageEventName> = (event: BridgeEvent<PageEventPayloads[N]>) => void;

/** The shape of emitPageEvent, for modules that take their event sender as a port. */
export type EmitPageEvent = <N extends PageEventName>(name: N, payload: PageEventPayloads[N]) => Promise<void>;

/** The shape of listenPageEvent, for modules that take their event subscription as a port. */
export type ListenPageEvent = <N extends PageEventName>(name: N, handler: PageEventHandler<N>) => Promise<Unlisten>;

/** Broadcasts a page event to every window, the sender included, with its typed payload. */
export const emitPageEvent: EmitPageEvent = (name, payload) => emitEvent(name, payload);

/** Subscribes this page to a page event; resolves to the function that ends the subscription. */
export const listenPageEvent: ListenPageEvent = (name, handler) => listenEvent(name, handler);

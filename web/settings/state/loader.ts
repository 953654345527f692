// Reads the stored settings once, when the settings page loads, strictly one step after another.
// The provider's model list is requested last and not awaited: a control used while it is on its way
// must not meet members still at their initial values. The onboarding opens only after the list
// was requested.
import { getProviderModel, type ProviderId } from '../../ai/providers';
import type { AiFilterSettings } from '../../ai/cleanupPrompt';
import { normalizeQuestionMode } from '../../answers/questionSettings';
import { normalizeActivation } from '../../overlay/activation';
import { clampOverlayOpacity, normalizeOverlayElements } from '../../overlay/looks';
import { normalizeOverlayPosition } from '../../overlay/placement';
import { readSetting, writeSetting } from '../../shell/store';
import type { SettingsKey } from '../../shell/settingsRegistry';
import type { Setters } from './members';
import type { SettingsPorts } from './ports';
import { historyLimits, type HistoryLimit, type SettingsValues } from './values';

/** The order in which the providers' keys are read. */
export const keyReadOrder: readonly ProviderId[] = Object.freeze(['sottovox', 'groq', 'openai', 'openrouter', 'anthropic', 'gemini']);

/** A key counts as stored when it exists and its value is not empty text, false, 0 or null. */
function isStored(value: unknown): boolean {
  return value !== undefined && value !== '' && value !== false && value !== 0 && value !== null;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export interface LoaderContext {
  ports: SettingsPorts;
  set: Setters<SettingsValues>;
  loadLiveModels: (provider: string, key: string) => Promise<void>;
  /** Whether the user is changing the provider right now (the page's own change runs its own steps). */
  providerChanging?: () => boolean;
}

export async function loadSettings({ ports, set, loadLiveModels, providerChanging = () => false }: LoaderContext): Promise<void> {
  const read = (key: SettingsKey) => readSetting(ports.store, key);
  // A list that is stored but is not a list would break every page that shows it: read as not stored.
  const list = async (key: SettingsKey, apply: (value: never[]) => void) => {
    const value = await read(key);
    if (isStored(value) && Array.isArray(value)) apply(value as never[]);
  };

  const hotkey = await read('global-shortcut');
  set.setHotkey(typeof hotkey === 'string' && hotkey !== '' ? hotkey : 'F8');
  await list('personal-dictionary', set.setDictionary);
  await list('dictation-history', set.setHistory);

  const limit = await read('history-limit');
  if (limit !== undefined) {
    if (historyLimits.includes(limit as HistoryLimit)) {
      set.setHistoryLimit(limit as HistoryLimit);
    } else {
      set.setHistoryLimit(1000);
      await writeSetting(ports.store, 'history-limit', 1000);
    }
  }

  await list('voice-snippets', set.setSnippets);
  const style = await read('visualizer-style');
  if (isStored(style)) set.setVisualizerStyle(style as string);
  set.setOverlayOpacity(clampOverlayOpacity(await read('overlay-opacity')));
  set.setOverlayElements(normalizeOverlayElements(await read('overlay-elements')));
  set.setOverlayPlacement(normalizeOverlayPosition(await read('overlay-position')));
  const filters = await read('ai-filters');
  if (isStored(filters) && isRecord(filters)) set.setFilters(filters as unknown as AiFilterSettings);

  const selected = await read('selected-provider');
  const provider = typeof selected === 'string' && selected !== '' ? selected : 'groq';
  set.setSelectedProvider(provider);
  const keys = {} as Record<ProviderId, string>;
  for (const id of keyReadOrder) {
    keys[id] = await ports.readApiKey(id);
    set.setProviderApiKeys((current) => ({ ...current, [id]: keys[id] }));
  }
  const key = (keys as Record<string, string | undefined>)[provider] ?? '';
  // A provider the user chose while the keys were read has set its own key field, model and list;
  // the loader must not put the one selected at start back over them.
  const selectedNow = await read('selected-provider');
  const stillSelected = !providerChanging() && (typeof selectedNow === 'string' && selectedNow !== '' ? selectedNow : 'groq') === provider;
  if (stillSelected) {
    set.setApiKeyInput(key);
    if (key !== '') set.setApiKeyStatus('saved');
    set.setSelectedModel(await getProviderModel(ports.store, provider));
  }

  const language = await read('target-language');
  if (isStored(language)) set.setTargetLanguage(language as SettingsValues['targetLanguage']);
  const trigger = await read('clipboard-trigger');
  if (isStored(trigger) && typeof trigger === 'string') set.setClipboardTrigger(trigger);
  set.setQuestionMode(normalizeQuestionMode(await read('question-mode')));
  set.setActivation(normalizeActivation(await read('activation-settings')));
  const shortcuts = await read('feature-shortcuts');
  if (isStored(shortcuts) && isRecord(shortcuts)) set.setFeatureShortcuts((current) => ({ ...current, ...(shortcuts as Record<string, string>) }));
  const toggles = await read('voice-toggles');
  if (isStored(toggles) && isRecord(toggles)) set.setVoiceToggles((current) => ({ ...current, ...(toggles as Record<string, string>) }));

  // Handles its own failures; nothing below waits for the list.
  if (stillSelected) void loadLiveModels(provider, key);

  if (!isStored(await read('has-completed-onboarding'))) set.setShowOnboarding(true);
}

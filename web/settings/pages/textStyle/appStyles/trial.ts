// The style trial: one sample sentence through the selected provider's model with the guidance
// being edited (saved or not), the saved per-style options and the user's filters. It never
// changes a setting.
import { buildCleanupPrompt, cleanModelOutput, defaultFilterSet, wrapTranscript, type FilterSet } from '../../../../ai/cleanupPrompt';
import { requestCompletion, type CompletionRequest } from '../../../../ai/chat';
import { readApiKey } from '../../../../ai/keys';
import { getProviderModel } from '../../../../ai/providers';
import { applyStyleOptions, type StyleOptions } from '../../../../ai/styles';
import type { DictionaryEntry } from '../../../../ai/vocabulary';
import { readSetting, settingsStore, type StoreHandle } from '../../../../shell/store';

export interface StyleTrialState {
  state: 'idle' | 'busy' | 'done' | 'error';
  text: string;
}

export interface StyleTrialPorts {
  store: StoreHandle;
  readKey: (provider: string) => Promise<string>;
  complete: (request: CompletionRequest) => Promise<string>;
}

export const defaultTrialPorts: StyleTrialPorts = {
  store: settingsStore,
  readKey: (provider) => readApiKey(settingsStore, provider),
  complete: (request) => requestCompletion(request),
};

const textOr = (value: unknown, fallback: string) => (typeof value === 'string' && value !== '' ? value : fallback);

/** The cleaned text; rejects with "no-key" (nothing sent) or "no-result" (a blank answer). */
export async function runStyleTrial(guidance: string, sample: string, options: StyleOptions, ports: StyleTrialPorts = defaultTrialPorts): Promise<string> {
  const { store } = ports;
  const provider = textOr(await readSetting(store, 'selected-provider'), 'groq');
  const apiKey = await ports.readKey(provider);
  if (apiKey.trim() === '') throw new Error('no-key');

  const stored = (await readSetting<{ custom?: Partial<FilterSet> }>(store, 'ai-filters'))?.custom;
  const filters: FilterSet = { ...defaultFilterSet, ...(stored && typeof stored === 'object' ? stored : {}) };
  const effective = applyStyleOptions(filters, textOr(await readSetting(store, 'target-language'), 'off'), options);
  const dictionary = await readSetting<DictionaryEntry[]>(store, 'personal-dictionary');
  const systemPrompt = buildCleanupPrompt({
    filters: effective.filters,
    dictionary: Array.isArray(dictionary) ? dictionary : [],
    targetLanguage: effective.targetLanguage,
    appGuidance: guidance,
    smartFormatting: true,
  });
  const result = await ports.complete({
    provider,
    apiKey,
    model: await getProviderModel(store, provider),
    prompt: wrapTranscript(sample),
    fallbackText: '',
    systemPrompt,
    temperature: 0,
  });
  if (result.trim() === '') throw new Error('no-result');
  return cleanModelOutput(result, sample);
}

/** The row's text for a failed trial. */
export function trialErrorText(error: unknown, label: (en: string, de: string) => string): string {
  return error instanceof Error && error.message === 'no-key'
    ? label('Add an API key under AI provider first.', 'Hinterlege zuerst unter KI-Anbieter einen Schlüssel.')
    : label('No answer from the AI. Check the provider and model.', 'Keine Antwort von der KI. Prüfe Anbieter und Modell.');
}

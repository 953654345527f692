// The AI provider page: choose the provider, store its key, choose its model from the live list.
import type { Dispatch, SetStateAction } from 'react';
import { aiProviders, getProvider, recommendedModel, type ModelInfo, type ProviderId } from '../../../ai/providers';
import { HelpHint } from '../../../help/HelpHint';
import type { UiLanguage } from '../../../shell/translations';
import { CollapsibleSection } from '../../CollapsibleSection';
import { sectionDefaults } from '../../sections';
import type { ApiKeyStatus } from '../../state/values';
import './translations';

type Label = (en: string, de: string) => string;

/** The short line under each provider's name; the hosted gateway has none. */
export const providerTags: Readonly<Partial<Record<ProviderId, { en: string; de: string }>>> = Object.freeze({
  groq: { en: 'Fast, own key', de: 'Schnell, eigener Schlüssel' },
  openai: { en: 'Own key', de: 'Eigener Schlüssel' },
  openrouter: { en: '100+ models', de: '100+ Modelle' },
  anthropic: { en: 'Claude models', de: 'Claude-Modelle' },
  gemini: { en: 'Gemini models', de: 'Gemini-Modelle' },
});

export interface ProviderPageProps {
  label: Label;
  providerChangeError: string;
  providerApiKeys: Record<ProviderId, string>;
  selectedProvider: string;
  handleProviderChange: (provider: string) => Promise<void>;
  isChangingProvider: boolean;
  appLanguage: UiLanguage;
  handleOpenConsole: (address: string) => Promise<void>;
  apiKeyInput: string;
  setApiKeyInput: Dispatch<SetStateAction<string>>;
  setApiKeyStatus: Dispatch<SetStateAction<ApiKeyStatus>>;
  handleSaveApiKey: () => Promise<void>;
  apiKeyStatus: ApiKeyStatus;
  apiKeySaveError: string;
  loadLiveModels: (provider: string, key: string) => Promise<void>;
  isLoadingModels: boolean;
  availableModels: ModelInfo[];
  modelNotice: string;
  selectedModel: string;
  handleModelChange: (model: string) => Promise<void>;
}

/** The select's models: the recommended one first, the others by id in the locale's order. */
export function orderedModels(provider: string, models: readonly ModelInfo[]): { models: ModelInfo[]; recommended: string | null } {
  const recommended = recommendedModel(provider, models);
  const rest = models.filter((m) => m.id !== recommended).sort((a, b) => a.id.localeCompare(b.id));
  const first = models.find((m) => m.id === recommended);
  return { models: first ? [first, ...rest] : rest, recommended };
}

const stepLabel = 'mb-2 block text-sm font-medium text-slate-200';
const button =
  'rounded-md px-3 py-1.5 text-sm font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-50';

export function ProviderPage(props: ProviderPageProps) {
  const { label, selectedProvider, providerApiKeys, isChangingProvider, apiKeyInput, apiKeyStatus, isLoadingModels } = props;
  const provider = getProvider(selectedProvider);
  const storedKey = (providerApiKeys as Record<string, string | undefined>)[selectedProvider] ?? '';
  const locked = apiKeyInput.trim() === '' && storedKey === '';
  const { models, recommended } = orderedModels(selectedProvider, props.availableModels);
  const selectedListed = props.availableModels.some((m) => m.id === props.selectedModel);

  const saveLabel =
    apiKeyStatus === 'saved' ? label('Saved ✓', 'Gespeichert ✓') : apiKeyStatus === 'saving' ? label('Saving…', 'Speichert …') : label('Save key', 'Schlüssel speichern');

  return (
    <div className="flex max-w-3xl flex-col gap-5" data-page-section="provider">
      <header className="flex flex-col gap-1">
        <div className="flex items-center gap-2">
          <h2 translate="no" className="text-xl font-semibold text-slate-100">
            {label('AI provider', 'KI-Anbieter')}
          </h2>
          <HelpHint topic="api-key" align="left" />
        </div>
        <p translate="no" className="text-sm text-slate-400">
          {label('Which AI turns your speech into text and polishes it.', 'Welche KI deine Sprache erkennt und den Text überarbeitet.')}
        </p>
      </header>

      <CollapsibleSection
        title={label('Provider, key & model', 'Anbieter, Schlüssel & Modell')}
        description="Select your AI provider, enter your API key, and choose your refinement model."
        defaultOpen={sectionDefaults.provider.defaultOpen}
      >
        <div className="flex flex-col gap-6 pt-1">
          {props.providerChangeError !== '' && (
            <p role="alert" translate="no" className="rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-200">
              {props.providerChangeError}
            </p>
          )}

          {/* Step 1 */}
          <div>
            <span translate="no" className={stepLabel}>
              {label('Step 1: Choose your AI provider', 'Schritt 1: KI-Anbieter wählen')}
            </span>
            <div className="grid grid-cols-2 gap-2 sm:grid-cols-3">
              {aiProviders.map((p) => {
                const selected = p.id === selectedProvider;
                const hasKey = (providerApiKeys[p.id] ?? '') !== '';
                const tag = providerTags[p.id];
                return (
                  <button
                    key={p.id}
                    type="button"
                    data-provider={p.id}
                    aria-pressed={selected}
                    disabled={isChangingProvider}
                    onClick={() => void props.handleProviderChange(p.id)}
                    className={`flex flex-col items-start gap-0.5 rounded-lg border px-3 py-2 text-left transition-colors disabled:cursor-not-allowed disabled:opacity-60 ${
                      selected
                        ? 'border-cyan-500 bg-cyan-500/10 text-cyan-100'
                        : 'border-slate-700 bg-slate-900 text-slate-200 hover:border-slate-500'
                    }`}
                  >
                    <span className="flex w-full items-center justify-between gap-2">
                      <span translate="no" className="text-sm font-medium">
                        {p.name}
                      </span>
                      {hasKey && <span data-key-dot="" title="API Key saved" className="h-2 w-2 shrink-0 rounded-full bg-emerald-400" />}
                    </span>
                    {tag && (
                      <span translate="no" className="text-xs text-slate-400">
                        {label(tag.en, tag.de)}
                      </span>
                    )}
                  </button>
                );
              })}
            </div>
          </div>

          {/* Step 2 */}
          <div className="flex flex-col gap-2">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <span translate="no" className="text-sm font-medium text-slate-200">
                🔑{' '}
                {label(`Step 2: Enter your ${provider.name} API key`, `Schritt 2: ${provider.name}-API-Schlüssel eingeben`)}
              </span>
              {provider.consoleUrl !== '' ? (
                <button
                  type="button"
                  translate="no"
                  data-console-link=""
                  onClick={() => void props.handleOpenConsole(provider.consoleUrl)}
                  className="text-sm text-cyan-300 hover:text-cyan-200 hover:underline"
                >
                  {label(`Get ${provider.name} key`, `${provider.name}-Schlüssel holen`)} ↗
                </button>
              ) : (
                <span translate="no" className="text-xs text-slate-400">
                  {label('Use the key you received for Sottovox.', 'Nutze den Schlüssel, den du für Sottovox erhalten hast.')}
                </span>
              )}
            </div>
            <p className="text-xs text-slate-400">{provider.description}</p>
            <div className="flex gap-2">
              <input
                type="password"
                autoComplete="off"
                spellCheck={false}
                translate="no"
                aria-label={label(`${provider.name} API key`, `${provider.name}-API-Schlüssel`)}
                placeholder={provider.keyPlaceholder}
                value={apiKeyInput}
                onChange={(e) => {
                  props.setApiKeyInput(e.target.value);
                  props.setApiKeyStatus('none');
                }}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') void props.handleSaveApiKey();
                }}
                className="min-w-0 flex-1 rounded-md border border-slate-700 bg-slate-950 px-3 py-1.5 font-mono text-sm text-slate-100 placeholder:text-slate-600 focus:border-cyan-500 focus:outline-none"
              />
              <button
                type="button"
                translate="no"
                data-save-key=""
                disabled={apiKeyStatus === 'saving'}
                onClick={() => void props.handleSaveApiKey()}
                className={`${button} ${apiKeyStatus === 'saved' ? 'bg-emerald-600/80 text-white' : 'bg-cyan-600 text-white hover:bg-cyan-500'}`}
              >
                {saveLabel}
              </button>
            </div>
            {props.apiKeySaveError !== '' && (
              <p role="alert" translate="no" data-key-error="" className="text-sm text-red-300">
                {props.apiKeySaveError}
              </p>
            )}
            {selectedProvider === 'groq' && (
              <p translate="no" className="text-xs text-slate-400">
                💡{' '}
                {label(
                  'The Groq key is also used for the ultra-fast Whisper speech recognition.',
                  'Der Groq-Schlüssel wird auch für die superschnelle Whisper-Spracherkennung genutzt.',
                )}
              </p>
            )}
          </div>

          {/* Step 3 */}
          {locked ? (
            <p translate="no" data-model-lock="" className="rounded-md border border-slate-800 bg-slate-950/60 px-3 py-2 text-sm text-slate-400">
              {`🔒 Enter and save your ${provider.name} API Key above to unlock live model selection & prices.`}
            </p>
          ) : (
            <div className="flex flex-col gap-2" data-model-step="">
              <div className="flex flex-wrap items-center justify-between gap-2">
                <span translate="no" className="text-sm font-medium text-slate-200">
                  🧠 {label('Step 3: Choose a model (live prices)', 'Schritt 3: Modell wählen (aktuelle Preise)')}
                </span>
                <span title="Re-fetch live model list from API">
                  <button
                    type="button"
                    translate="no"
                    data-refresh-models=""
                    disabled={isLoadingModels || isChangingProvider}
                    onClick={() => void props.loadLiveModels(selectedProvider, apiKeyInput)}
                    className={`${button} border border-slate-700 bg-slate-800 text-slate-200 hover:bg-slate-700`}
                  >
                    {isLoadingModels ? label('🔄 Loading…', '🔄 Lädt …') : label('↻ Refresh models', '↻ Modelle aktualisieren')}
                  </button>
                </span>
              </div>
              <p data-model-status="" className="text-xs text-slate-400">
                {isLoadingModels ? (
                  'Fetching live available models and pricing from provider API...'
                ) : props.availableModels.length > 0 ? (
                  <span translate="no">
                    {label(
                      `Loaded ${props.availableModels.length} available models from ${provider.name}.`,
                      `${props.availableModels.length} verfügbare Modelle von ${provider.name} geladen.`,
                    )}
                  </span>
                ) : (
                  'No models found or error reaching API.'
                )}
              </p>
              {props.modelNotice !== '' && (
                <p translate="no" role="status" className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-200">
                  {props.modelNotice}
                </p>
              )}
              <div className="flex items-center gap-2">
                <select
                  translate="no"
                  aria-label={label('Active model', 'Aktives Modell')}
                  value={props.selectedModel}
                  disabled={isLoadingModels || isChangingProvider}
                  onChange={(e) => void props.handleModelChange(e.target.value)}
                  className="min-w-0 flex-1 rounded-md border border-slate-700 bg-slate-950 px-3 py-1.5 text-sm text-slate-100 focus:border-cyan-500 focus:outline-none disabled:opacity-60"
                >
                  {!selectedListed && <option value={props.selectedModel}>{props.selectedModel}</option>}
                  {models.map((m) => (
                    <option key={m.id} value={m.id}>
                      {m.id}
                      {m.id === recommended ? label(' (recommended)', ' (empfohlen)') : ''}
                      {m.pricingLabel !== '' ? ` — ${m.pricingLabel}` : ''}
                    </option>
                  ))}
                </select>
                {isLoadingModels && (
                  <span
                    role="progressbar"
                    aria-busy="true"
                    className="h-4 w-4 shrink-0 animate-spin rounded-full border-2 border-slate-600 border-t-cyan-400"
                  />
                )}
              </div>
            </div>
          )}
        </div>
      </CollapsibleSection>
    </div>
  );
}

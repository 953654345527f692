// The AI provider page's handlers.
import { hideKey, errorText } from '../../../ai/http';
import { saveApiKey } from '../../../ai/keys';
import {
  aiProviders,
  checkModelOffered,
  getProviderModel,
  getSelectedProvider,
  setProviderModel,
  switchProvider,
} from '../../../ai/providers';
import { translateUiText } from '../../../shell/translations';
import type { SettingsHandlerContext } from '../../state/handlerContext';
import './translations';

function providerName(id: string): string {
  return aiProviders.find((p) => p.id === id)?.name ?? id;
}

/** How long "Saving…" stays before "Saved ✓", so a quick save is still seen. */
export const savedDelayMs = 400;

export function createProviderHandlers({ state, ports }: SettingsHandlerContext) {
  /**
   * Fetches and shows the provider's models and replaces a stored model that is no longer offered.
   * Only the newest of overlapping calls changes the list, the loading flag and the failure result.
   */
  async function loadLiveModels(provider: string, key: string): Promise<void> {
    const n = state.modelRequestRef.current + 1;
    state.modelRequestRef.current = n;
    const newest = () => state.modelRequestRef.current === n;
    state.setIsLoadingModels(true);
    state.setModelNotice('');
    try {
      const list = await ports.listModels(provider, key);
      if (!newest()) return;
      state.setAvailableModels(list);
      const current = await getProviderModel(ports.store, provider);
      const check = checkModelOffered(provider, current, list);
      if (check.status === 'replaced' && provider === (await getSelectedProvider(ports.store))) {
        await setProviderModel(ports.store, provider, check.model);
        state.setSelectedModel(check.model);
        if (check.previous !== undefined && check.previous !== '') {
          const name = providerName(provider);
          state.setModelNotice(
            state.label(
              `“${check.previous}” is no longer offered by ${name}. Switched to “${check.model}”.`,
              `„${check.previous}“ wird von ${name} nicht mehr angeboten. Gewechselt zu „${check.model}“.`,
            ),
          );
        }
      }
    } catch {
      if (newest()) state.setAvailableModels([]);
    } finally {
      if (newest()) state.setIsLoadingModels(false);
    }
  }

  /** Makes another provider the selected one; never two changes at once. */
  async function handleProviderChange(provider: string): Promise<void> {
    if (state.providerChangeRef.current) return;
    state.providerChangeRef.current = true;
    state.setIsChangingProvider(true);
    state.setProviderChangeError('');
    try {
      let model: string;
      try {
        model = await switchProvider(ports.store, provider);
      } catch {
        // The selection, key field and models shown stay as they were.
        state.setProviderChangeError(
          state.label('Could not save the provider. Please try again.', 'Anbieter konnte nicht gespeichert werden. Bitte erneut versuchen.'),
        );
        return;
      }
      state.setSelectedProvider(provider);
      state.setSelectedModel(model);
      const key = (state.providerApiKeys as Record<string, string | undefined>)[provider] ?? '';
      state.setApiKeyInput(key);
      state.setApiKeyStatus(key !== '' ? 'saved' : 'none');
      state.setApiKeySaveError('');
      await loadLiveModels(provider, key);
    } finally {
      state.providerChangeRef.current = false;
      state.setIsChangingProvider(false);
    }
  }

  /**
   * Stores the key field's text as the selected provider's key (a blank field removes the key).
   * The key store is asked first: a key it refuses is never shown as saved, never marked with the
   * dot and never sent for a model list.
   */
  async function handleSaveApiKey(): Promise<void> {
    const provider = state.selectedProvider;
    const value = state.apiKeyInput.trim();
    state.setApiKeyStatus('saving');
    state.setApiKeySaveError('');
    try {
      await saveApiKey(ports.store, provider, value, ports.invoke);
    } catch (error) {
      // The store's message (in German where its text is known), with the key itself taken out in
      // case the store echoed it.
      const message = translateUiText(hideKey(errorText(error), value), state.appLanguage);
      state.setApiKeyStatus('none');
      state.setApiKeySaveError(
        value === ''
          ? state.label(`The key was not removed: ${message}`, `Der Schlüssel wurde nicht entfernt: ${message}`)
          : state.label(`The key was not saved: ${message}`, `Der Schlüssel wurde nicht gespeichert: ${message}`),
      );
      return;
    }
    state.setProviderApiKeys((current) => ({ ...current, [provider]: value }));
    // The keyring may have asked to be unlocked first: when another provider was chosen meanwhile,
    // its own list stays on the page instead of this provider's.
    if (provider === (await getSelectedProvider(ports.store))) await loadLiveModels(provider, value);
    // Typing or another provider in the meantime has set the status itself: that one stays.
    setTimeout(() => state.setApiKeyStatus((status) => (status === 'saving' ? 'saved' : status)), savedDelayMs);
  }

  /** Stores the chosen model for the selected provider; the select shows it once it is stored. */
  async function handleModelChange(model: string): Promise<void> {
    await setProviderModel(ports.store, state.selectedProvider, model);
    state.setSelectedModel(model);
  }

  /** Opens the provider's key page; a provider without one opens nothing. */
  async function handleOpenConsole(address: string): Promise<void> {
    if (address.trim() === '') return;
    await ports.openUrl(address);
  }

  return { loadLiveModels, handleProviderChange, handleSaveApiKey, handleModelChange, handleOpenConsole };
}

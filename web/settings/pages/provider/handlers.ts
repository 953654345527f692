// The AI provider page's handlers.
import { aiProviders, checkModelOffered, getProviderModel, getSelectedProvider, setProviderModel } from '../../../ai/providers';
import type { SettingsHandlerContext } from '../../state/handlerContext';

function providerName(id: string): string {
  return aiProviders.find((p) => p.id === id)?.name ?? id;
}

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

  return { loadLiveModels };
}

// The end of the onboarding, in the settings window's handlers: hide it, show the Recording section,
// and put a Groq key verified during it into the provider settings at once.
import type { SettingsHandlerContext } from '../settings/state/handlerContext';

export function createOnboardingHandlers({ state, handlers }: SettingsHandlerContext) {
  async function handleOnboardingFinished(verifiedKey?: string | null): Promise<void> {
    state.setShowOnboarding(false);
    state.setActiveTab('recording');
    if (verifiedKey === undefined || verifiedKey === null || verifiedKey === '') return;
    state.setProviderApiKeys((current) => ({ ...current, groq: verifiedKey }));
    if (state.selectedProvider !== 'groq') return;
    state.setApiKeyInput(verifiedKey);
    state.setApiKeyStatus('saved');
    state.setApiKeySaveError('');
    await handlers().loadLiveModels('groq', verifiedKey);
  }

  return { handleOnboardingFinished };
}

// The section "provider" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { ProviderPage } from './ProviderPage';

export function ProviderSection({ settings: s }: SectionProps) {
  return (
    <ProviderPage
      label={s.label}
      providerChangeError={s.providerChangeError}
      providerApiKeys={s.providerApiKeys}
      selectedProvider={s.selectedProvider}
      handleProviderChange={s.handleProviderChange}
      isChangingProvider={s.isChangingProvider}
      appLanguage={s.appLanguage}
      handleOpenConsole={s.handleOpenConsole}
      apiKeyInput={s.apiKeyInput}
      setApiKeyInput={s.setApiKeyInput}
      setApiKeyStatus={s.setApiKeyStatus}
      handleSaveApiKey={s.handleSaveApiKey}
      apiKeyStatus={s.apiKeyStatus}
      apiKeySaveError={s.apiKeySaveError}
      loadLiveModels={s.loadLiveModels}
      isLoadingModels={s.isLoadingModels}
      availableModels={s.availableModels}
      modelNotice={s.modelNotice}
      selectedModel={s.selectedModel}
      handleModelChange={s.handleModelChange}
    />
  );
}

// The section "filters" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { TextStylePage } from './TextStylePage';

export function TextStyleSection({ settings }: SectionProps) {
  return (
    <TextStylePage
      appLanguage={settings.appLanguage}
      label={settings.label}
      filters={settings.filters}
      handlePresetChange={settings.handlePresetChange}
      handleFilterToggle={settings.handleFilterToggle}
      targetLanguage={settings.targetLanguage}
      handleLanguageChange={settings.handleLanguageChange}
      setActiveTab={settings.setActiveTab}
      questionMode={settings.questionMode}
      updateQuestionMode={settings.updateQuestionMode}
    />
  );
}

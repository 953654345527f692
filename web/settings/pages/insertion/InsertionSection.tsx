// The section "insertion" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { InsertionPage } from './InsertionPage';

export function InsertionSection({ settings }: SectionProps) {
  return (
    <InsertionPage
      appLanguage={settings.appLanguage}
      label={settings.label}
      filters={settings.filters}
      handleFilterToggle={settings.handleFilterToggle}
      clipboardTrigger={settings.clipboardTrigger}
      handleClipboardTriggerChange={settings.handleClipboardTriggerChange}
    />
  );
}

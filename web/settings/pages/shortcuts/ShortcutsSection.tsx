// The section "toggles" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { ShortcutsPage } from './ShortcutsPage';

export function ShortcutsSection({ settings }: SectionProps) {
  return (
    <ShortcutsPage
      label={settings.label}
      setRecordingFeatureId={settings.setRecordingFeatureId}
      recordingFeatureId={settings.recordingFeatureId}
      featureShortcuts={settings.featureShortcuts}
      handleClearFeatureShortcut={settings.handleClearFeatureShortcut}
      voiceToggles={settings.voiceToggles}
      updateVoiceToggle={settings.updateVoiceToggle}
      shortcutRefusals={settings.shortcutRefusals}
      setShortcutRefusals={settings.setShortcutRefusals}
    />
  );
}

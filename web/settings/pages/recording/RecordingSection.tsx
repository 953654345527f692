// The section "recording" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { RecordingPage } from './RecordingPage';

export function RecordingSection({ settings }: SectionProps) {
  return (
    <RecordingPage
      setActiveTab={settings.setActiveTab}
      label={settings.label}
      setIsRecordingHotkey={settings.setIsRecordingHotkey}
      isRecordingHotkey={settings.isRecordingHotkey}
      hotkey={settings.hotkey}
      appLanguage={settings.appLanguage}
      activation={settings.activation}
      updateActivation={settings.updateActivation}
      visualizerStyle={settings.visualizerStyle}
      handleStyleChange={settings.handleStyleChange}
      overlayOpacity={settings.overlayOpacity}
      previewCanvasRefs={settings.previewCanvasRefs}
      handleOverlayOpacityChange={settings.handleOverlayOpacityChange}
      saveOverlayElements={settings.saveOverlayElements}
      overlayElements={settings.overlayElements}
      overlayPlacement={settings.overlayPlacement}
      handleOverlayModeChange={settings.handleOverlayModeChange}
      startOverlayPlacement={settings.startOverlayPlacement}
      shortcutRefusals={settings.shortcutRefusals}
      setShortcutRefusals={settings.setShortcutRefusals}
    />
  );
}

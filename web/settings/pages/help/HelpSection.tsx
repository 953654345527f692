// The section "help" of the settings window: the Help page on the window's requested topic; its
// button shows the introduction again.
import type { SectionProps } from '../sectionProps';
import { HelpPage } from './HelpPage';

export function HelpSection({ settings }: SectionProps) {
  return <HelpPage focusTopic={settings.helpTopic} onRestartOnboarding={() => settings.setShowOnboarding(true)} />;
}

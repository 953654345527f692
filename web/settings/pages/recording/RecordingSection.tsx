// The section "recording" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function RecordingSection({ settings }: SectionProps) {
  return <PagePlaceholder section="recording" settings={settings} />;
}

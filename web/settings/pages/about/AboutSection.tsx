// The section "support" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function AboutSection({ settings }: SectionProps) {
  return <PagePlaceholder section="support" settings={settings} />;
}

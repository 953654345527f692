// The section "help" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function HelpSection({ settings }: SectionProps) {
  return <PagePlaceholder section="help" settings={settings} />;
}

// The section "insertion" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function InsertionSection({ settings }: SectionProps) {
  return <PagePlaceholder section="insertion" settings={settings} />;
}

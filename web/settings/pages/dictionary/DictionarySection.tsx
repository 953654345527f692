// The section "dictionary" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function DictionarySection({ settings }: SectionProps) {
  return <PagePlaceholder section="dictionary" settings={settings} />;
}

// The section "snippets" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function SnippetsSection({ settings }: SectionProps) {
  return <PagePlaceholder section="snippets" settings={settings} />;
}

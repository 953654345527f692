// The section "toggles" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function ShortcutsSection({ settings }: SectionProps) {
  return <PagePlaceholder section="toggles" settings={settings} />;
}

// The section "history" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function HistorySection({ settings }: SectionProps) {
  return <PagePlaceholder section="history" settings={settings} />;
}

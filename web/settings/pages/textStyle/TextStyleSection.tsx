// The section "filters" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function TextStyleSection({ settings }: SectionProps) {
  return <PagePlaceholder section="filters" settings={settings} />;
}

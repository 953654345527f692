// The section "provider" of the settings window: hands its page the members it needs.
import { PagePlaceholder } from '../PagePlaceholder';
import type { SectionProps } from '../sectionProps';

export function ProviderSection({ settings }: SectionProps) {
  return <PagePlaceholder section="provider" settings={settings} />;
}

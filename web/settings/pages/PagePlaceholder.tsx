// What a section shows until its page is built: its title and a plain line.
import { sectionOf, type SectionId } from '../sections';
import type { Settings } from '../state/useSettings';

export function PagePlaceholder({ section, settings }: { section: SectionId; settings: Settings }) {
  const { en, de } = sectionOf(section);
  return (
    <div translate="no" className="flex flex-col gap-2" data-section-placeholder={section}>
      <h2 className="text-xl font-semibold text-slate-100">{settings.label(en, de)}</h2>
      <p className="text-sm text-slate-400">
        {settings.label('This page is not available in this version yet.', 'Diese Seite gibt es in dieser Version noch nicht.')}
      </p>
    </div>
  );
}

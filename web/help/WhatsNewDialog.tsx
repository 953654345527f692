// Shown once after an update: the notes of every version since the one last seen.
import { useEffect, useId, useRef } from 'react';
import { chooseText, type UiLanguage } from '../shell/translations';
import { ReleaseNoteList } from './ReleaseNoteList';
import type { ReleaseNote } from './releaseNoteTypes';

export interface WhatsNewDialogProps {
  lang: string;
  entries: ReleaseNote[];
  onClose: () => void;
}

export function WhatsNewDialog({ lang, entries, onClose }: WhatsNewDialogProps) {
  const titleId = useId();
  const gotIt = useRef<HTMLButtonElement>(null);
  useEffect(() => gotIt.current?.focus(), []);
  if (entries.length === 0) return null;
  const text = (en: string, de: string) => chooseText(lang as UiLanguage, en, de);
  const title = (entry: ReleaseNote) => text(entry.title.en, entry.title.de);

  return (
    <div translate="no" className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-6 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="flex max-h-full w-full max-w-lg flex-col gap-4 rounded-xl border border-slate-700 bg-slate-900 p-6 shadow-2xl shadow-black/50"
      >
        <div>
          <p className="text-xs font-semibold uppercase tracking-wider text-cyan-400">{text('Updated', 'Aktualisiert')}</p>
          <h2 id={titleId} className="mt-1 text-xl font-semibold text-slate-100">
            {text('New in version ', 'Neu in Version ')}
            {entries[0].version}
          </h2>
        </div>
        {/* The notes scroll between the title and the button, so both stay in view. */}
        <div className="-mr-2 flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto pr-2">
          {entries.map((entry) => (
            <section key={entry.version} data-release={entry.version} className="flex flex-col gap-2">
              <h3 className="font-medium text-slate-100">{entries.length > 1 ? `${entry.version} · ${title(entry)}` : title(entry)}</h3>
              <ReleaseNoteList entry={entry} lang={lang} />
            </section>
          ))}
        </div>
        <button
          ref={gotIt}
          type="button"
          onClick={onClose}
          className="self-end rounded-md bg-cyan-600 px-4 py-1.5 text-sm font-medium text-white hover:bg-cyan-500"
        >
          {text('Got it', 'Verstanden')}
        </button>
      </div>
    </div>
  );
}

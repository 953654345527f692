// The About page's list of every version's notes: the three newest, or all of them.
import { useState } from 'react';
import { chooseText, type UiLanguage } from '../shell/translations';
import { ReleaseNoteList } from './ReleaseNoteList';
import { formatReleaseDate, releaseNotes } from './releaseNotes';

export interface WhatsNewProps {
  lang: string;
  currentVersion: string;
}

const SHOWN = 3;

export function WhatsNew({ lang, currentVersion }: WhatsNewProps) {
  const [expanded, setExpanded] = useState(false);
  const text = (en: string, de: string) => chooseText(lang as UiLanguage, en, de);
  const rows = expanded ? releaseNotes : releaseNotes.slice(0, SHOWN);

  return (
    <section translate="no" data-card="whats-new" className="flex flex-col gap-4 rounded-lg border border-slate-800 bg-slate-900/60 p-4">
      <h3 className="font-medium text-slate-100">{text("What's new", 'Was ist neu')}</h3>
      {rows.map((row) => (
        <article key={row.version} data-release={row.version} className="flex flex-col gap-1.5">
          <div className="flex flex-wrap items-baseline gap-x-2 gap-y-0.5">
            <span className="font-mono text-sm text-cyan-300">{row.version}</span>
            <span className="text-sm font-medium text-slate-100">{text(row.title.en, row.title.de)}</span>
            <span className="text-xs text-slate-500">{formatReleaseDate(row.date, lang)}</span>
            {row.version === currentVersion && (
              <span className="rounded bg-emerald-500/15 px-1.5 text-xs text-emerald-300">{text('installed', 'installiert')}</span>
            )}
          </div>
          <ReleaseNoteList entry={row} lang={lang} />
        </article>
      ))}
      {releaseNotes.length > SHOWN && (
        <button type="button" onClick={() => setExpanded((was) => !was)} className="self-start text-sm text-cyan-400 hover:text-cyan-300 hover:underline">
          {expanded
            ? text('Show less', 'Weniger anzeigen')
            : text(`Show all ${releaseNotes.length} versions`, `Alle ${releaseNotes.length} Versionen anzeigen`)}
        </button>
      )}
    </section>
  );
}

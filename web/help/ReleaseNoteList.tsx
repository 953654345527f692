// One version's bullet points in the interface language.
import type { ReleaseNote } from './releaseNoteTypes';

/** Note texts as a bulleted list with accent markers. */
export function NoteItems({ items }: { items: readonly string[] }) {
  return (
    <ul className="flex flex-col gap-1 text-sm text-slate-300">
      {items.map((item, index) => (
        <li key={index} className="flex gap-2">
          <span aria-hidden="true" className="text-cyan-400">
            •
          </span>
          <span>{item}</span>
        </li>
      ))}
    </ul>
  );
}

export function ReleaseNoteList({ entry, lang }: { entry: ReleaseNote; lang: string }) {
  return <NoteItems items={lang === 'de' ? entry.de : entry.en} />;
}

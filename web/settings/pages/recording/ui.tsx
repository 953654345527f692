// Pieces the Recording and the shortcuts pages draw alike: the page heading with its help hint and
// lines, and the small "✕" button that clears a shortcut or a phrase.
import type { ReactNode } from 'react';
import { HelpHint } from '../../../help/HelpHint';

/** The heading of a page, in the interface language (the caller chooses the texts). */
export function PageHeader({ title, topic, children }: { title: string; topic: string; children?: ReactNode }) {
  return (
    <header translate="no" className="flex flex-col gap-1">
      <div className="flex items-center gap-2">
        <h2 className="text-xl font-semibold text-slate-100">{title}</h2>
        <HelpHint topic={topic} align="left" />
      </div>
      {children}
    </header>
  );
}

/** "✕" with an English tooltip, which the page translator shows in German. */
export function ClearButton({ tooltip, target, onClick }: { tooltip: string; target: Record<string, string>; onClick: () => void }) {
  return (
    <button
      type="button"
      {...target}
      title={tooltip}
      aria-label={tooltip}
      className="rounded-md px-2 py-1 text-xs text-slate-400 hover:bg-slate-800 hover:text-rose-300"
      onClick={onClick}
    >
      ✕
    </button>
  );
}

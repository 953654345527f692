// A fold-out block: a header button with the title, an optional description and a chevron; the
// body exists only while open. The open state belongs to the mounted block, so it starts at
// defaultOpen on every mount.
import { useState, type ReactNode } from 'react';

export interface CollapsibleSectionProps {
  title: string;
  description?: string;
  defaultOpen?: boolean;
  className?: string;
  children?: ReactNode;
}

export function CollapsibleSection({ title, description, defaultOpen = false, className, children }: CollapsibleSectionProps) {
  const [open, setOpen] = useState(defaultOpen);
  return (
    <section className={`rounded-lg border border-slate-800 bg-slate-900/60 ${className ?? ''}`}>
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-start justify-between gap-3 px-4 py-3 text-left"
      >
        <span className="flex flex-col">
          <span className="font-medium text-slate-100">{title}</span>
          {description !== undefined && <span className="text-xs text-slate-400">{description}</span>}
        </span>
        <span aria-hidden="true" className={`text-slate-400 transition-transform ${open ? 'rotate-180' : ''}`}>
          ⌄
        </span>
      </button>
      {open && <div className="px-4 pb-4">{children}</div>}
    </section>
  );
}

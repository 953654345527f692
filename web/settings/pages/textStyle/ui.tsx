// Small building blocks shared by the Text & style pages, in the look of the settings frame.
import type { ReactNode } from 'react';

export function Card({ children, className = '', ...rest }: { children: ReactNode; className?: string } & Record<string, unknown>) {
  return (
    <section className={`rounded-lg border border-slate-800 bg-slate-900/60 p-4 ${className}`} {...rest}>
      {children}
    </section>
  );
}

export function PageHeading({ children }: { children: ReactNode }) {
  return <h2 className="flex items-center gap-2 text-xl font-semibold text-slate-100">{children}</h2>;
}

export function CardTitle({ children }: { children: ReactNode }) {
  return <h3 className="flex items-center gap-2 font-medium text-slate-100">{children}</h3>;
}

export function Hint({ children, className = '', ...rest }: { children: ReactNode; className?: string } & Record<string, unknown>) {
  return (
    <p className={`text-xs text-slate-400 ${className}`} {...rest}>
      {children}
    </p>
  );
}

/** A checkbox with its title and, under it, a smaller hint; the whole row is the label. */
export function CheckRow({
  checked,
  onChange,
  title,
  hint,
  titleTranslate,
  hintTranslate,
  name,
}: {
  checked: boolean;
  onChange: () => void;
  title: ReactNode;
  hint?: ReactNode;
  /** "no" when the text is already chosen by the interface language. */
  titleTranslate?: 'no';
  hintTranslate?: 'no';
  name?: string;
}) {
  return (
    <label className="flex cursor-pointer items-start gap-3 rounded-md px-1 py-2 hover:bg-slate-800/40" data-switch={name}>
      <input
        type="checkbox"
        className="mt-0.5 h-4 w-4 shrink-0 accent-cyan-500"
        checked={checked}
        onChange={onChange}
      />
      <span className="flex flex-col gap-0.5">
        <span className="text-sm text-slate-100" translate={titleTranslate}>
          {title}
        </span>
        {hint !== undefined && (
          <span className="text-xs text-slate-400" translate={hintTranslate}>
            {hint}
          </span>
        )}
      </span>
    </label>
  );
}

export const selectClass =
  'rounded-md border border-slate-700 bg-slate-950 px-2 py-1.5 text-sm text-slate-100 focus:border-cyan-500 focus:outline-none';
export const inputClass =
  'w-full rounded-md border border-slate-700 bg-slate-950 px-3 py-1.5 text-sm text-slate-100 placeholder:text-slate-500 focus:border-cyan-500 focus:outline-none';
export const buttonClass =
  'rounded-md bg-cyan-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-cyan-500 disabled:cursor-not-allowed disabled:opacity-50';
export const quietButtonClass =
  'rounded-md border border-slate-700 px-3 py-1.5 text-sm text-slate-200 hover:bg-slate-800 disabled:cursor-not-allowed disabled:opacity-50';

/** An on/off switch: the knob at the right while on. */
export function Switch({ on, label, onClick }: { on: boolean; label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      onClick={onClick}
      className={`relative mt-0.5 inline-flex h-6 w-11 shrink-0 items-center rounded-full transition-colors ${on ? 'bg-cyan-600' : 'bg-slate-700'}`}
    >
      <span className={`inline-block h-5 w-5 rounded-full bg-white shadow transition-transform ${on ? 'translate-x-5' : 'translate-x-0.5'}`} />
    </button>
  );
}

export const badgeClass = 'rounded bg-slate-800 px-1.5 py-0.5 text-[10px] uppercase tracking-wide text-slate-300';

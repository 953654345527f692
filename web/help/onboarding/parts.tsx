// Small pieces of the onboarding: the key cap that shows the push-to-talk key, and a row with a
// round check mark.
import type { ReactNode } from 'react';

export function KeyCap({ children }: { children?: ReactNode }) {
  return (
    <kbd
      data-keycap=""
      className="inline-flex min-w-[2rem] items-center justify-center rounded-md border border-slate-600 border-b-[3px] bg-slate-800 px-2 py-0.5 font-mono text-sm font-semibold text-slate-100 shadow-sm"
    >
      {children}
    </kbd>
  );
}

export function CheckItem({ done, children }: { done: boolean; children?: ReactNode }) {
  return (
    <div className="flex items-start gap-3" data-check-item={done ? 'done' : 'open'}>
      <span
        aria-hidden="true"
        className={`mt-0.5 flex h-5 w-5 shrink-0 items-center justify-center rounded-full border text-xs font-bold ${
          done ? 'border-emerald-500 bg-emerald-500 text-white' : 'border-slate-600 bg-slate-800 text-transparent'
        }`}
      >
        <span className={done ? 'visible' : 'invisible'}>✓</span>
      </span>
      <div className="text-sm text-slate-200">{children}</div>
    </div>
  );
}

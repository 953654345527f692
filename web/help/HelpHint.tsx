// The "?" hint beside a setting: hovering or focusing it shows the topic's title and summary, and
// "Learn more →" opens the topic on the Help page. The wrapper is the anchor that F1 finds.
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { chooseText } from '../shell/translations';
import { useHelpContext } from './helpContext';
import { findHelpTopic } from './helpTopics';

export interface HelpHintProps {
  topic: string;
  align?: 'left' | 'right';
}

const CLOSE_DELAY_MS = 120;

export function HelpHint({ topic: id, align = 'left' }: HelpHintProps) {
  const { openHelp, language } = useHelpContext();
  const [open, setOpen] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancelClose = () => {
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    closeTimer.current = null;
  };
  const show = () => {
    cancelClose();
    setOpen(true);
  };
  const closeSoon = () => {
    cancelClose();
    closeTimer.current = setTimeout(() => {
      closeTimer.current = null;
      setOpen(false);
    }, CLOSE_DELAY_MS);
  };
  useEffect(() => cancelClose, []);

  const topic = findHelpTopic(id);
  if (topic === null) return null;
  const text = (pair: { en: string; de: string }) => chooseText(language, pair.en, pair.de);

  const toggle = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    cancelClose();
    setOpen((was) => !was);
  };
  const learnMore = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    cancelClose();
    setOpen(false);
    openHelp(topic.id);
  };

  return (
    <span
      translate="no"
      data-help-topic={topic.id}
      className="relative inline-flex align-middle"
      onMouseEnter={show}
      onMouseLeave={closeSoon}
    >
      <button
        type="button"
        aria-label={`${chooseText(language, 'Help: ', 'Hilfe: ')}${text(topic.title)}`}
        aria-expanded={open}
        onClick={toggle}
        onFocus={show}
        onBlur={closeSoon}
        className="inline-flex h-[18px] w-[18px] items-center justify-center rounded-full border border-slate-600 text-[11px] font-semibold leading-none text-slate-400 hover:border-cyan-400 hover:text-cyan-300 focus:border-cyan-400 focus:text-cyan-300 focus:outline-none"
      >
        ?
      </button>
      {open && (
        <span
          role="tooltip"
          className={`absolute top-6 z-50 flex w-64 flex-col gap-1.5 rounded-lg border border-slate-700 bg-slate-900 p-3 text-left text-xs font-normal normal-case leading-relaxed tracking-normal text-slate-300 shadow-xl shadow-black/40 ${
            align === 'right' ? 'right-0' : 'left-0'
          }`}
        >
          <span className="font-semibold text-slate-100">{text(topic.title)}</span>
          <span>{text(topic.short)}</span>
          <button
            type="button"
            onMouseDown={(event) => event.preventDefault()}
            onClick={learnMore}
            className="self-start text-cyan-400 hover:text-cyan-300 hover:underline"
          >
            {chooseText(language, 'Learn more →', 'Mehr erfahren →')}
          </button>
        </span>
      )}
    </span>
  );
}

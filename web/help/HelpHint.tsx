// The "?" hint beside a setting: hovering or focusing it shows the topic's title and summary, and
// "Learn more →" opens the topic on the Help page. The wrapper is the anchor that F1 finds.
import { useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { chooseText } from '../shell/translations';
import { useHelpContext } from './helpContext';
import { findHelpTopic } from './helpTopics';
import { placeTooltip, tooltipWidth } from './tooltipPlacement';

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

  // The open tooltip is placed in the window's coordinates (fixed), so the scrolling content pane
  // neither clips it nor grows a scroll bar for it, and it follows its hint when anything scrolls
  // or the window changes size.
  const wrapper = useRef<HTMLSpanElement>(null);
  const tooltip = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    if (!open) return undefined;
    const place = () => {
      const box = tooltip.current;
      const hint = wrapper.current;
      if (!box || !hint) return;
      const root = document.documentElement;
      const viewport = { width: root.clientWidth, height: root.clientHeight };
      // The width first: the height it is measured at follows from it.
      box.style.width = `${tooltipWidth(viewport.width)}px`;
      const spot = placeTooltip(hint.getBoundingClientRect(), box.offsetHeight, viewport, align);
      box.style.left = `${spot.left}px`;
      box.style.top = `${spot.top}px`;
      box.style.maxHeight = `${spot.maxHeight}px`;
    };
    place();
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
    };
  }, [open, align, language]);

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
      ref={wrapper}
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
          ref={tooltip}
          role="tooltip"
          className="fixed z-50 flex flex-col gap-1.5 overflow-y-auto rounded-lg border border-slate-700 bg-slate-900 p-3 text-left text-xs font-normal normal-case leading-relaxed tracking-normal text-slate-300 shadow-xl shadow-black/40"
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

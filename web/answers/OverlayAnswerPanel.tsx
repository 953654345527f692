// The answer panel as the overlay page draws it from the question flow's view: nothing while no
// answer is shown, otherwise the panel with the flow's copy and close.
import { useMemo } from 'react';
import { textChooser, type UiLanguage } from '../shell/translations';
import { AnswerPanel, type OverlaySide } from './AnswerPanel';
import { useAnswerPanelView, type QuestionFlow } from './questionFlow';

export interface OverlayAnswerPanelProps {
  flow: QuestionFlow;
  anchor: OverlaySide;
  opacity: number;
  language: UiLanguage;
}

export function OverlayAnswerPanel({ flow, anchor, opacity, language }: OverlayAnswerPanelProps) {
  const view = useAnswerPanelView(flow);
  const label = useMemo(() => textChooser(language), [language]);
  if (!view.state) return null;
  return (
    <AnswerPanel
      state={view.state}
      from={view.startSize}
      anchor={anchor}
      opacity={opacity}
      label={label}
      copied={view.copied}
      onCopy={() => void flow.copyShownAnswer()}
      onClose={() => void flow.collapseAnswerPanel()}
    />
  );
}

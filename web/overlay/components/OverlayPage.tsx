// The overlay page on a runtime: the placement frame, the answer panel or the recording box, placed
// inside the transparent window by the side the overlay sits at.
import { useCallback, useEffect, useSyncExternalStore, type MouseEvent } from 'react';
import { OverlayAnswerPanel } from '../../answers/OverlayAnswerPanel';
import { useAnswerPanelView } from '../../answers/questionFlow';
import { useI18n } from '../../shell/i18n';
import { overlaySideLayout } from '../looks';
import type { OverlayRuntime } from '../startupRuntime';
import { PlacementFrame } from './PlacementFrame';
import { RecordingBox } from './RecordingBox';

export interface OverlayPageProps {
  runtime: OverlayRuntime;
}

export function OverlayPage({ runtime }: OverlayPageProps) {
  const { language } = useI18n();
  runtime.languageRef.current = language;
  useEffect(() => runtime.start(), [runtime]);

  const view = useSyncExternalStore(runtime.dictation.view.subscribe, runtime.dictation.view.get);
  const placement = useSyncExternalStore(runtime.placement.subscribe, runtime.placement.getView);
  const looks = useSyncExternalStore(runtime.looks.subscribe, runtime.looks.get);
  const panel = useAnswerPanelView(runtime.questions);

  const canvasRef = useCallback(
    (canvas: HTMLCanvasElement | null) => {
      runtime.canvasRef.current = canvas;
      // A canvas that comes back (after the panel or the frame) rests until the next frame is drawn.
      if (canvas) runtime.drawLoop.drawIdle();
    },
    [runtime],
  );
  const boxRef = useCallback(
    (box: HTMLDivElement | null) => {
      runtime.boxRef.current = box;
    },
    [runtime],
  );
  const onRootMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (panel.state) void runtime.questions.handlePanelBackgroundClick(event);
  };

  let content;
  if (placement.placing) {
    content = <PlacementFrame language={language} onDone={() => void runtime.placement.finishPlacement()} />;
  } else if (panel.state) {
    content = (
      <OverlayAnswerPanel
        flow={runtime.questions}
        anchor={placement.side}
        opacity={looks.opacity}
        language={language}
      />
    );
  } else {
    content = (
      <RecordingBox
        elements={looks.elements}
        opacity={looks.opacity}
        language={language}
        status={view.status}
        progress={view.progress}
        handsFree={view.handsFreeShown}
        elapsedMs={view.elapsedMs}
        readAlongText={view.readAlongText}
        targetApp={view.targetApp}
        styleSettings={view.styleSettings}
        hotkeyLabel={view.hotkeyLabel}
        boxRef={boxRef}
        canvasRef={canvasRef}
      />
    );
  }

  return (
    <div
      translate="no"
      data-page="overlay"
      data-side={placement.side}
      onMouseDown={onRootMouseDown}
      className="fixed inset-0 box-border flex flex-col overflow-hidden bg-transparent font-sans text-white"
      style={overlaySideLayout(placement.side)}
    >
      {content}
    </div>
  );
}

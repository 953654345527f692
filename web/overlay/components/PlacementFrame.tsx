// The frame shown while the user drags the overlay to a free position; "Done" keeps the position.
import { DRAG_REGION_ATTRIBUTE } from '../../shell/dragRegions';
import { chooseText, type UiLanguage } from '../../shell/translations';

export interface PlacementFrameProps {
  language: UiLanguage;
  onDone: () => void;
}

// The page shell's drag-region listener moves the overlay window for a press on the frame.
const drag = { [DRAG_REGION_ATTRIBUTE]: '' };

export function PlacementFrame({ language, onDone }: PlacementFrameProps) {
  return (
    <div
      {...drag}
      translate="no"
      data-overlay="placement-frame"
      className="absolute inset-0 box-border cursor-move rounded-2xl text-white"
      style={{ border: '2px dashed #00d2efb3', background: 'rgba(0, 0, 0, 0.2)' }}
    >
      <div
        {...drag}
        className="absolute bottom-6 left-1/2 flex -translate-x-1/2 flex-col items-center gap-2 rounded-2xl px-4 py-3"
        style={{ background: 'rgba(0, 0, 0, 0.85)', outline: '1px solid rgba(34,211,238,0.5)' }}
      >
        <div {...drag} className="whitespace-nowrap text-xs text-cyan-200">
          {chooseText(language, 'Drag the overlay where you want it.', 'Ziehe das Overlay an die gewünschte Stelle.')}
        </div>
        <button
          type="button"
          onClick={onDone}
          className="cursor-pointer rounded bg-cyan-500 px-3 py-1 text-sm text-white hover:bg-cyan-400"
        >
          {chooseText(language, 'Done', 'Fertig')}
        </button>
      </div>
    </div>
  );
}

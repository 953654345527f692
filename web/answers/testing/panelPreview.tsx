// The overlay's answer panel on a page of its own, for the browser tests: the real question flow
// and panel, with the back end and the services replaced by recorders.
import { createRoot } from 'react-dom/client';
import { memoryStore } from '../../shell/testing/memoryStore';
import type { UiLanguage } from '../../shell/translations';
import { toAnswerState, type AnswerRecord } from '../answerRecords';
import type { OverlaySide } from '../AnswerPanel';
import { OverlayAnswerPanel } from '../OverlayAnswerPanel';
import { createQuestionFlow } from '../questionFlow';

export interface PanelPreviewOptions {
  language: UiLanguage;
  anchor?: OverlaySide;
  opacity?: number;
}

export function mountPanelPreview(root: HTMLElement, options: PanelPreviewOptions) {
  const copied: string[] = [];
  const commands: string[] = [];
  const opened: string[] = [];
  const flow = createQuestionFlow({
    store: memoryStore(),
    invoke: async (name) => void commands.push(name),
    emit: async () => undefined,
    window: { show: async () => undefined, hide: async () => undefined },
    clipboard: { writeText: async (text) => void copied.push(text) },
    removeFile: async () => undefined,
    readApiKey: async () => '',
    getProviderModel: async () => '',
    fetchAnswer: async () => ({ answer: '', sources: [], searched: false }),
    logDiagnostic: async () => undefined,
    now: () => Date.now(),
    timeouts: { completionMs: 1000, searchMs: 1000 },
    setStatus: () => undefined,
    isBusy: () => false,
    clearBusy: () => undefined,
    flashStatus: () => undefined,
    saveHistoryEntry: async () => 'saved',
    measureRecordingBox: () => ({ width: 240, height: 64 }),
  });
  createRoot(root).render(
    <div translate="no" className="flex h-full w-full items-end justify-center pb-4" data-page="overlay">
      <OverlayAnswerPanel
        flow={flow}
        anchor={options.anchor ?? 'bottom'}
        opacity={options.opacity ?? 0.8}
        language={options.language}
      />
    </div>,
  );
  return {
    copied,
    commands,
    opened,
    show: (record: AnswerRecord) => flow.expandAnswerPanel(toAnswerState(record)),
  };
}

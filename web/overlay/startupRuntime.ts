// The overlay page's parts put together on the page's real services: the dictation, the question
// flow, the placement, the looks and the draw loop, and the start that wires them to the events.
import { listModels, checkModelOffered, getProviderModel, setProviderModel } from '../ai/providers';
import { migrateApiKeys, readApiKey } from '../ai/keys';
import { requestCompletion } from '../ai/chat';
import { transcribeAudio } from '../ai/stt';
import { currentSelectionText } from '../answers/answerRecords';
import { createQuestionFlow, pageQuestionServices, type QuestionFlow } from '../answers/questionFlow';
import { getBridge, invokeCommand, type BridgePort } from '../shell/bridge';
import { logDiagnostic } from '../shell/diagnostics';
import { isStorePackage } from '../shell/retention';
import { emitPageEvent, listenPageEvent } from '../shell/settingsRegistry';
import { clipboard, localFiles } from '../shell/services';
import { settingsStore } from '../shell/store';
import type { UiLanguage } from '../shell/translations';
import { currentWindow } from '../shell/window';
import { createUpdater } from '../shell/updater';
import { createDictationController, type DictationController } from './dictation';
import { browserMedia, pageClock, type DictationPorts } from './dictationPorts';
import { createLooksState, type LooksState } from './looks';
import { createPlacementController, type PlacementController } from './placement';
import { installOverlayListeners, runOverlayStartup, type OverlayStartupPorts } from './startup';
import { createOverlayDrawLoop, type OverlayDrawLoop } from './visualizer';

export interface OverlayRuntime {
  readonly isMain: boolean;
  readonly dictation: DictationController;
  readonly questions: QuestionFlow;
  readonly placement: PlacementController;
  readonly looks: LooksState;
  readonly drawLoop: OverlayDrawLoop;
  /** The visualizer's canvas and the recording box, set by the page as it renders them. */
  readonly canvasRef: { current: HTMLCanvasElement | null };
  readonly boxRef: { current: HTMLElement | null };
  /** The interface language, kept current by the page. */
  readonly languageRef: { current: UiLanguage };
  /** Installs the listeners and, the first time in window "main", runs start-up. Returns the remover. */
  start(): () => void;
}

/** The answer of the updater's check: an offered update carries its version; none is null. */
async function checkForUpdate(bridge: BridgePort): Promise<{ version: string } | null> {
  const update = await createUpdater(() => bridge).check();
  return update && { version: update.version };
}

export function createOverlayRuntime(bridge: BridgePort = getBridge()): OverlayRuntime {
  const isMain = bridge.label === 'main';
  const canvasRef: OverlayRuntime['canvasRef'] = { current: null };
  const boxRef: OverlayRuntime['boxRef'] = { current: null };
  const languageRef: OverlayRuntime['languageRef'] = { current: 'en' };
  let busy = () => false;

  const drawLoop = createOverlayDrawLoop({
    canvas: () => canvasRef.current,
    requestFrame: (step) => requestAnimationFrame(step),
    cancelFrame: (handle) => cancelAnimationFrame(handle),
    now: () => performance.now(),
  });
  const placement = createPlacementController({
    invoke: (name, args) => invokeCommand(name, args ?? {}),
    emit: emitPageEvent,
    store: settingsStore,
    isBusy: () => busy(),
    showWindow: () => currentWindow.show(),
    logDiagnostic,
    console,
  });
  const looks = createLooksState();

  const dictationPorts: DictationPorts = {
    invoke: (name, args) => invokeCommand(name, args ?? {}),
    emit: emitPageEvent,
    store: settingsStore,
    files: localFiles,
    readClipboardText: () => clipboard.readText(),
    window: currentWindow,
    media: browserMedia,
    clock: pageClock,
    transcribe: (audio, apiKey, provider, vocabulary) => transcribeAudio(audio, apiKey, provider, vocabulary),
    complete: (request) => requestCompletion(request),
    logDiagnostic,
    language: () => languageRef.current,
    hasFocus: () => document.hasFocus(),
    placeOverlay: () => placement.placeForDictation(),
    visualizer: drawLoop,
    console,
  };
  let questions: QuestionFlow | undefined;
  const dictation = createDictationController(dictationPorts, {
    answers: (overlay) => {
      questions = createQuestionFlow({
        ...pageQuestionServices(),
        setStatus: overlay.setStatus,
        isBusy: overlay.isBusy,
        clearBusy: () => overlay.setBusy(false),
        flashStatus: overlay.flashStatus,
        saveHistoryEntry: overlay.saveHistoryEntry,
        measureRecordingBox: () => {
          const box = boxRef.current;
          return box ? { width: box.offsetWidth, height: box.offsetHeight } : null;
        },
      });
      return questions;
    },
  });
  busy = () => dictation.isBusy();
  if (!questions) throw new Error('The dictation did not build its question flow');
  const flow: QuestionFlow = questions;

  const startupPorts: OverlayStartupPorts = {
    store: settingsStore,
    invoke: (name, args) => invokeCommand(name, args ?? {}),
    listen: listenPageEvent,
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    console,
    language: () => languageRef.current,
    window: currentWindow,
    onKeyDown: (handler) => {
      const listener = (event: KeyboardEvent) => handler(event, currentSelectionText());
      window.addEventListener('keydown', listener);
      return () => window.removeEventListener('keydown', listener);
    },
    migrateApiKeys: (store) => migrateApiKeys(store),
    readApiKey: (store, provider) => readApiKey(store, provider),
    getProviderModel: (store, provider) => getProviderModel(store, provider),
    setProviderModel: (store, provider, model) => setProviderModel(store, provider, model),
    listModels: (provider, key) => listModels(provider, key),
    checkModelOffered,
    isStorePackage,
    checkForUpdate: () => checkForUpdate(bridge),
    dictation,
    answers: flow,
    visualizer: drawLoop,
    placement,
    looks,
  };

  let startedUp = false;
  return {
    isMain,
    dictation,
    questions: flow,
    placement,
    looks,
    drawLoop,
    canvasRef,
    boxRef,
    languageRef,
    start() {
      const listeners = installOverlayListeners(startupPorts, isMain);
      if (isMain && !startedUp) {
        startedUp = true;
        void runOverlayStartup(startupPorts);
      }
      return () => listeners.remove();
    },
  };
}

let pageRuntime: OverlayRuntime | undefined;

/** The page's one runtime: the overlay page is loaded once and lives as long as the program. */
export function overlayRuntime(): OverlayRuntime {
  if (!pageRuntime) pageRuntime = createOverlayRuntime();
  return pageRuntime;
}

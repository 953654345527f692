// The separate answer window: follows the questions through "answer-pending" and "answer-ready",
// shows the latest one at once, copies it, and closes by the question settings' rule.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../ai/http';
import type { Unlisten } from '../shell/bridge';
import { logDiagnostic } from '../shell/diagnostics';
import { DRAG_REGION_ATTRIBUTE } from '../shell/dragRegions';
import { useLabel } from '../shell/i18n';
import { listenPageEvent } from '../shell/settingsRegistry';
import { clipboard } from '../shell/services';
import { openStore, readSetting, SETTINGS_FILE } from '../shell/store';
import { currentWindow } from '../shell/window';
import { AnswerBody } from './AnswerBody';
import {
  currentSelectionText,
  isCopyShortcut,
  isEmptySelection,
  readyAnswerText,
  type AnswerState,
} from './answerRecords';
import { closeAnswerWindow, createCloseController, subscribeAnswers } from './answerWindowLogic';

/** How long "Copied" stays on the button. */
export const copiedMarkMs = 1500;

// The window's own handle on the settings, opened once with the page.
const answerStore = openStore(SETTINGS_FILE);
const loadQuestionMode = () => readSetting(answerStore, 'question-mode');

// Keeps an event subscription that may complete after the page went away.
function subscription(start: Promise<Unlisten>, active: () => boolean, stops: Unlisten[]): void {
  void start
    .then((stop) => {
      if (active()) stops.push(stop);
      else stop();
    })
    .catch(() => undefined);
}

export function AnswerWindow() {
  const label = useLabel();
  const [state, setState] = useState<AnswerState | null>(null);
  const [copied, setCopied] = useState(false);
  const copyText = useRef('');
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>();
  const [controller] = useState(() =>
    createCloseController({
      loadSettings: loadQuestionMode,
      isMinimized: () => currentWindow.isMinimized(),
      closeWindow: (isCurrent) => closeAnswerWindow(currentWindow, loadQuestionMode, isCurrent),
    }),
  );

  const clearCopied = useCallback(() => {
    clearTimeout(copiedTimer.current);
    setCopied(false);
  }, []);

  const copy = useCallback(async () => {
    const text = copyText.current;
    if (text === '') return;
    try {
      await clipboard.writeText(text);
    } catch (error) {
      void logDiagnostic({ area: 'question', message: `Copying the answer failed: ${errorText(error)}` });
      return;
    }
    clearTimeout(copiedTimer.current);
    setCopied(true);
    copiedTimer.current = setTimeout(() => setCopied(false), copiedMarkMs);
  }, []);

  const requestClose = useCallback(() => {
    void controller.requestClose().catch((error: unknown) => console.error('Closing the answer window failed:', error));
  }, [controller]);

  useEffect(() => {
    let active = true;
    const stops: Unlisten[] = [];
    const endAnswers = subscribeAnswers({
      listen: listenPageEvent,
      readLast: () => readSetting(answerStore, 'last-answer'),
      onState: (next) => {
        controller.presented();
        copyText.current = readyAnswerText(next);
        clearCopied();
        setState(next);
      },
    });
    subscription(
      currentWindow.onFocusChanged((focused) => void controller.onFocusChanged(focused).catch(() => undefined)),
      () => active,
      stops,
    );
    // Sent by the back end after it cancelled a system close request on this window.
    subscription(listenPageEvent('answer-close-requested', requestClose), () => active, stops);

    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        requestClose();
      } else if (isCopyShortcut(event) && isEmptySelection(currentSelectionText())) {
        event.preventDefault();
        void copy();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => {
      active = false;
      endAnswers();
      for (const stop of stops.splice(0)) stop();
      window.removeEventListener('keydown', onKey);
      clearTimeout(copiedTimer.current);
    };
  }, [controller, copy, requestClose, clearCopied]);

  return (
    <div translate="no" data-page="answer" className="flex h-full w-full flex-col overflow-hidden bg-gray-950 text-gray-200">
      <div
        {...{ [DRAG_REGION_ATTRIBUTE]: '' }}
        className="flex shrink-0 items-center gap-2 border-b border-gray-800 px-4 py-2"
      >
        <span {...{ [DRAG_REGION_ATTRIBUTE]: '' }} className="flex-1 select-none text-sm font-semibold tracking-wide text-cyan-300">
          Sottovox
        </span>
        <button
          type="button"
          disabled={state?.status !== 'ready'}
          title={label('Copy the whole answer (Ctrl+C)', 'Ganze Antwort kopieren (Strg+C)')}
          onClick={() => void copy()}
          className="rounded px-2 py-1 text-xs text-gray-300 hover:bg-white/10 disabled:cursor-default disabled:opacity-40 disabled:hover:bg-transparent"
        >
          {copied ? label('Copied', 'Kopiert') : label('Copy', 'Kopieren')}
        </button>
        <button
          type="button"
          title={label('Close', 'Schließen')}
          aria-label={label('Close', 'Schließen')}
          onClick={requestClose}
          className="rounded px-2 py-1 text-xs text-gray-400 hover:bg-white/10 hover:text-gray-100"
        >
          ✕
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 py-3">
        <AnswerBody state={state} label={label} />
      </div>
    </div>
  );
}

// The real ports of the dictation in the overlay page: the shell's bridge, store, files, clipboard and
// window, the browser's microphone, the page clock, the provider clients and the diagnostics log.
// The page adds what only it has: the placement chain, the level drawing and the interface language.
import { requestCompletion } from '../ai/chat';
import { transcribeAudio } from '../ai/stt';
import { emitEvent, invokeCommand } from '../shell/bridge';
import { logDiagnostic } from '../shell/diagnostics';
import { clipboard, localFiles } from '../shell/services';
import { settingsStore } from '../shell/store';
import { currentWindow } from '../shell/window';
import { browserMedia, pageClock, type DictationPorts } from './dictationPorts';

export type PageOwnedPorts = Pick<DictationPorts, 'placeOverlay' | 'visualizer' | 'language'>;

export function createShellDictationPorts(page: PageOwnedPorts): DictationPorts {
  return {
    invoke: (name, args) => invokeCommand(name, args),
    emit: (name, payload) => emitEvent(name, payload),
    store: settingsStore,
    files: localFiles,
    readClipboardText: () => clipboard.readText(),
    window: { show: () => currentWindow.show(), hide: () => currentWindow.hide() },
    media: browserMedia,
    clock: pageClock,
    transcribe: (audio, apiKey, provider, vocabulary) => transcribeAudio(audio, apiKey, provider, vocabulary),
    complete: (request) => requestCompletion(request, { logDiagnostic }),
    logDiagnostic,
    console,
    ...page,
  };
}

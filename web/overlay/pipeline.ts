// From a finished recording to the inserted text: wait for the segments, join them, voice toggles,
// too-short texts, spoken questions, the clipboard assistant or the clean-up in groups, snippets,
// the history entry, and the type_text call. Every ending leaves the busy flag cleared.
import type { StoredKey } from '../shell/settingsRegistry';
import { normalizeInsertTarget } from '../ai/apps';
import { buildCleanupPrompt, cleanModelOutput, wrapTranscript } from '../ai/cleanupPrompt';
import { buildClipboardMessage, buildClipboardPrompt, cleanClipboardResult, clipboardTriggers, matchClipboardTrigger } from '../ai/clipboardAssistant';
import { readApiKey } from '../ai/keys';
import { getProviderModel, getSelectedProvider } from '../ai/providers';
import { expandSnippets, type VoiceSnippet } from '../ai/snippets';
import { applyStyleOptions, styleGuidance, styleOptionsFor } from '../ai/styles';
import type { DictionaryEntry } from '../ai/vocabulary';
import { detectQuestion } from '../answers/questionDetection';
import { normalizeQuestionMode } from '../answers/questionSettings';
import { readSetting } from '../shell/store';
import { chooseText, translateUiText, type UiLanguage } from '../shell/translations';
import { joinTranscripts, packTranscripts, refineGroupChars } from './activation';
import type { AnswersPort } from './dictationPorts';
import { failureText, readyStatus, type DictationCore } from './dictationState';
import { effectiveSwitches, isFeatureToggleId, toggleFeature } from './dictationToggles';
import { removeRecordingFile, saveHistoryEntry, type HistorySaveResult, type NewHistoryEntry } from './history';
import type { FinishedRecording } from './recording';
import type { SegmentResult } from './segmenter';

export const notices = Object.freeze({
  discarded: 'Discarded',
  noKey: 'No API Key found! Open Settings.',
  allFailed: 'Transcription failed. The audio is saved in History.',
  allFailedHistoryOff: 'Transcription failed. History is off, so the recording was not kept.',
  allFailedNotSaved: 'Transcription failed, and the recording could not be saved.',
  someFailed: 'Some parts could not be transcribed. The full audio is in History.',
  someFailedHistoryOff: 'Some parts could not be transcribed. History is off, so the recording was not kept.',
  someFailedNotSaved: 'Some parts could not be transcribed, and the recording could not be saved.',
  audioInHistory: 'The audio is in History.',
});

export const noticeMs = Object.freeze({
  discarded: 900,
  noKey: 3500,
  failure: 6000,
  clipboard: 6000,
  error: 4000,
  tooShort: 1000,
  noResultHide: 500,
  beforeHide: 200,
  afterHide: 300,
});

export const paymentMessageMax = 140;

/**
 * The notice of a recording that met HTTP 402: the service's own words, then where the audio is
 * when the recording was kept in the history.
 */
export function paymentNotice(message: string, language: UiLanguage, audioInHistory = true): string {
  const m = message.replace(/\s+/g, ' ').trim();
  const own = m !== '' && !/^Speech recognition error \d+$/.test(m);
  // Our own words for a 402 answer that brought none.
  let head = own
    ? m
    : chooseText(
        language,
        'The speech-to-text provider asks for payment (HTTP 402).',
        'Der Spracherkennungs-Anbieter verlangt eine Zahlung (HTTP 402).',
      );
  if (own && m.length > paymentMessageMax) {
    let cut = m.slice(0, paymentMessageMax - 3);
    if (/[\uD800-\uDBFF]$/.test(cut)) cut = cut.slice(0, -1);
    head = `${cut}…`;
  }
  return audioInHistory ? `${head} · ${translateUiText(notices.audioInHistory, language)}` : head;
}

/**
 * The failure notice that tells the truth about where the audio went. A provider's payment reason
 * is shown whatever the save gave (only where the audio went depends on it), except after a
 * question, which says where its recording went.
 */
function failureNotice(
  r: HistorySaveResult,
  file: string,
  recording: FinishedRecording,
  language: UiLanguage,
  texts: { kept: string; historyOff: string; notSaved: string },
  paymentWhateverSaved = true,
): string {
  const kept = r === 'saved' && file !== '';
  if (recording.paymentRequired && (kept || paymentWhateverSaved)) return paymentNotice(recording.paymentMessage, language, kept);
  if (kept) return texts.kept;
  if (r === 'disabled') return texts.historyOff;
  return texts.notSaved;
}

const allFailedTexts = { kept: notices.allFailed, historyOff: notices.allFailedHistoryOff, notSaved: notices.allFailedNotSaved };
const someFailedTexts = { kept: notices.someFailed, historyOff: notices.someFailedHistoryOff, notSaved: notices.someFailedNotSaved };

function normalizePhrase(text: string): string {
  return text.trim().toLowerCase().replace(/[.,!?;:]+$/, '');
}

async function settingOr<T>(core: DictationCore, key: StoredKey, fallback: T): Promise<unknown> {
  const value = await readSetting(core.ports.store, key);
  return value === undefined || value === null || value === '' ? fallback : value;
}

export interface Pipeline {
  processRecording(recording: FinishedRecording, file: string): Promise<void>;
}

export function createPipeline(core: DictationCore, answers: () => AnswersPort): Pipeline {
  const { ports, flags, view } = core;
  const historyPorts = { files: ports.files, wallNow: () => ports.clock.wallNow(), console: ports.console };
  const store = ports.store;

  const removeFile = (file: string) => removeRecordingFile(historyPorts, file);
  const save = (entry: NewHistoryEntry) => saveHistoryEntry(historyPorts, store, entry);

  /** Where the recording file went; a file given to an entry or a question is not removed again. */
  interface Run {
    file: string;
    handedOver: boolean;
    hidden: boolean;
  }

  async function everySegmentFailed(run: Run, recording: FinishedRecording): Promise<void> {
    run.handedOver = true;
    const r = await save({ text: '', rawText: '', audioFilename: run.file });
    core.flashStatus(failureNotice(r, run.file, recording, ports.language(), allFailedTexts), noticeMs.failure);
  }

  async function showIfHidden(run: Run): Promise<void> {
    await ports.window.show();
    run.hidden = false;
  }

  async function completionWith(provider: string, apiKey: string, model: string, prompt: string, fallbackText: string, systemPrompt: string, temperature: number) {
    return ports.complete({ provider, apiKey, model, prompt, fallbackText, systemPrompt, temperature });
  }

  async function processTranscript(run: Run, recording: FinishedRecording, texts: string[], failed: number): Promise<void> {
    const { file } = run;
    const joined = joinTranscripts(texts);
    const rawText = joined.trim();

    const toggles = await readSetting(store, 'voice-toggles');
    if (toggles !== null && typeof toggles === 'object') {
      const spoken = normalizePhrase(joined);
      for (const [key, phrase] of Object.entries(toggles as Record<string, unknown>)) {
        if (typeof phrase !== 'string' || phrase.trim() === '') continue;
        if (normalizePhrase(phrase) !== spoken || !isFeatureToggleId(key)) continue;
        // With failed parts the phrase may be all that was understood: keep the audio instead.
        if (failed > 0) return everySegmentFailed(run, recording);
        await removeFile(file);
        run.handedOver = true;
        core.setBusy(false);
        await toggleFeature(core, key);
        return;
      }
    }

    if (rawText.length < 2) {
      if (failed > 0) return everySegmentFailed(run, recording);
      await removeFile(file);
      run.handedOver = true;
      ports.clock.setTimeout(() => {
        void core.hideQuietly();
        core.setBusy(false);
        core.setStatus(readyStatus);
      }, noticeMs.tooShort);
      return;
    }

    const questionSettings = normalizeQuestionMode(await readSetting(store, 'question-mode'));
    const question = detectQuestion(joined, questionSettings);
    if (question !== null && failed > 0) {
      run.handedOver = true;
      const r = await save({ text: '', rawText, audioFilename: file });
      await showIfHidden(run);
      core.flashStatus(failureNotice(r, file, recording, ports.language(), someFailedTexts, false), noticeMs.failure);
      return;
    }
    if (question !== null) {
      run.handedOver = true;
      await answers().askQuestion(store, question, file === '' ? null : file, rawText, questionSettings);
      return;
    }

    core.setStatus('Refining thought...');
    const filters = effectiveSwitches(await readSetting(store, 'ai-filters'));
    const dictionaryValue = await readSetting(store, 'personal-dictionary');
    const dictionary = Array.isArray(dictionaryValue) ? (dictionaryValue as DictionaryEntry[]) : [];
    const snippetsValue = await readSetting(store, 'voice-snippets');
    const snippets = Array.isArray(snippetsValue) ? (snippetsValue as VoiceSnippet[]) : [];

    let instruction: string | null = null;
    let clip = '';
    if (filters.use_clipboard) {
      instruction = matchClipboardTrigger(joined, clipboardTriggers(await readSetting(store, 'clipboard-trigger')));
      if (instruction !== null) clip = await ports.readClipboardText().catch(() => '');
      if (typeof clip !== 'string') clip = '';
    }

    const autoStyle = (await settingOr(core, 'auto-style', true)) !== false;
    const targetLanguage = String(await settingOr(core, 'target-language', 'off'));
    const { targetApp, styleSettings } = view.get();
    const effective = applyStyleOptions(
      filters,
      targetLanguage,
      autoStyle ? styleOptionsFor(targetApp.category, styleSettings) : {},
    );
    const cleanupPrompt = buildCleanupPrompt({
      filters: effective.filters,
      dictionary,
      snippetTriggers: snippets.map((s) => s.trigger),
      targetLanguage: effective.targetLanguage,
      appGuidance: autoStyle ? styleGuidance(targetApp.category, styleSettings) : '',
      smartFormatting: autoStyle,
    });

    const clipboardMode = instruction !== null && clip.trim() !== '';
    if (clipboardMode) core.setStatus('Working on the clipboard...');

    const provider = await getSelectedProvider(store);
    const apiKey = await readApiKey(store, provider, (name, args) => ports.invoke(name, args));
    const model = await getProviderModel(store, provider);

    let result: string;
    if (clipboardMode) {
      const reply = await completionWith(
        provider, apiKey, model,
        buildClipboardMessage(instruction as string, clip),
        joined,
        buildClipboardPrompt(effective.targetLanguage),
        0.2,
      );
      result = cleanClipboardResult(reply);
      if (result === '') result = joined;
    } else {
      const groups = joined.length > refineGroupChars ? packTranscripts(texts, refineGroupChars) : [joined];
      const parts: string[] = [];
      for (let i = 0; i < groups.length; i++) {
        if (groups.length > 1) view.set({ progress: `${i + 1}/${groups.length}` });
        const reply = await completionWith(provider, apiKey, model, wrapTranscript(groups[i]), groups[i], cleanupPrompt, 0);
        parts.push(cleanModelOutput(reply, groups[i]));
      }
      result = parts.join('\n\n');
    }
    view.set({ progress: '' });

    const final = expandSnippets(result, snippets);
    run.handedOver = true;
    const saved = await save({ text: final, rawText, audioFilename: file });

    core.setStatus('Inserting...');
    await core.sleep(noticeMs.beforeHide);
    run.hidden = true;
    await ports.window.hide();
    await core.sleep(noticeMs.afterHide);

    const methodValue = await readSetting(store, 'insert-method');
    const method = typeof methodValue === 'string' && methodValue !== '' ? methodValue : 'auto';
    const target = normalizeInsertTarget(await readSetting(store, 'insert-target'));
    const autoEnter = effective.filters.auto_enter;
    const softNewlines = autoEnter || targetApp.category === 'chat' || targetApp.category === 'ai';
    const answer = await ports.invoke('type_text', {
      text: final,
      pressEnterAtEnd: autoEnter,
      method,
      softNewlines,
      targetWindow: target === 'start' && flags.targetWindow !== 0 ? flags.targetWindow : null,
    });
    core.emitQuietly('dictation-finished', { text: final });

    if (answer === 'clipboard') {
      await showIfHidden(run);
      const notice = chooseText(
        ports.language(),
        'The window you started in is gone. The text is on the clipboard (Ctrl+V).',
        'Das Startfenster ist nicht mehr da. Der Text liegt in der Zwischenablage (Strg+V).',
      );
      core.flashStatus(notice, noticeMs.clipboard);
      return;
    }
    if (failed > 0) {
      await showIfHidden(run);
      core.flashStatus(failureNotice(saved, file, recording, ports.language(), someFailedTexts), noticeMs.failure);
      return;
    }
    core.setBusy(false);
    core.setStatus(readyStatus);
  }

  async function processRecording(recording: FinishedRecording, file: string): Promise<void> {
    if (recording.discard) {
      await removeFile(file);
      core.flashStatus(notices.discarded, noticeMs.discarded);
      return;
    }
    if (recording.results.length === 0) {
      await removeFile(file);
      core.setBusy(false);
      core.setStatus(readyStatus);
      const dictation = flags.dictation;
      ports.clock.setTimeout(() => {
        // A dictation started meanwhile owns the window now.
        if (flags.dictation !== dictation || core.isBusy()) return;
        void core.hideQuietly();
      }, noticeMs.noResultHide);
      return;
    }

    const run: Run = { file, handedOver: false, hidden: false };
    try {
      const choice = await recording.speechToText();
      if (!choice) {
        await removeFile(file);
        run.handedOver = true;
        core.flashStatus(notices.noKey, noticeMs.noKey);
        return;
      }
      core.setStatus('Processing...');
      const results: SegmentResult[] = await Promise.all(recording.results);
      const texts = results.filter((r): r is string => typeof r === 'string');
      const failed = results.length - texts.length;
      if (texts.length === 0) {
        await everySegmentFailed(run, recording);
        return;
      }
      await processTranscript(run, recording, texts, failed);
    } catch (error) {
      void ports.logDiagnostic({ area: 'dictation', message: failureText(error) });
      if (!run.handedOver) await removeFile(file);
      // A notice on a hidden window would be seen by nobody.
      if (run.hidden) await ports.window.show().catch(() => undefined);
      core.flashStatus(`Error: ${failureText(error)}`, noticeMs.error);
    }
  }

  return { processRecording };
}

// Every value the settings window holds, with its initial value. Each value member gets a setter
// named "set" + the member name (setActiveTab, setHotkey, ...), made by useSettingsState.
import type { DictionaryEntry } from '../../ai/vocabulary';
import type { VoiceSnippet } from '../../ai/snippets';
import { defaultFilterSet, type AiFilterSettings } from '../../ai/cleanupPrompt';
import type { OutputLanguage } from '../../ai/styles';
import type { ModelInfo, ProviderId } from '../../ai/providers';
import { questionModeDefaults, type QuestionModeSettings } from '../../answers/questionSettings';
import { activationDefaults, type ActivationSettings } from '../../overlay/activation';
import type { FeatureToggleId } from '../../overlay/dictationToggles';
import type { HistoryEntry } from '../../overlay/history';
import { allOverlayElements, defaultOverlayOpacity, type OverlayElements } from '../../overlay/looks';
import type { OverlayPosition } from '../../overlay/placement';
import type { VisualizerStyleId } from '../../overlay/visualizer';
import type { SectionId } from '../sections';

export type HistoryLimit = -1 | 0 | 100 | 1000 | 10000;
export const historyLimits: readonly HistoryLimit[] = Object.freeze([-1, 0, 100, 1000, 10000]);

export type ApiKeyStatus = 'none' | 'saving' | 'saved';
export type FeedbackStatus = 'idle' | 'success' | 'rate-limited' | 'failed';
export type FeatureShortcuts = Record<FeatureToggleId, string> & Record<string, string>;
export type VoiceToggles = Record<FeatureToggleId, string> & Record<string, string>;

export const settingsFeatureIds: readonly FeatureToggleId[] = Object.freeze([
  'toggle_grammar',
  'toggle_fillers',
  'toggle_emojis',
  'toggle_bullets',
  'toggle_auto_enter',
  'toggle_clipboard',
]);

const everyFeature = <T,>(value: T) => Object.fromEntries(settingsFeatureIds.map((id) => [id, value])) as Record<FeatureToggleId, T>;

/** Every feature without a shortcut. */
export const initialFeatureShortcuts = (): FeatureShortcuts => everyFeature('none');
/** Every voice toggle off. */
export const initialVoiceToggles = (): VoiceToggles => everyFeature('');

export interface SettingsValues {
  // Frame
  activeTab: SectionId;
  helpTopic: string | null;
  showOnboarding: boolean;
  appVersion: string;
  // Recording and shortcuts
  hotkey: string;
  isRecordingHotkey: boolean;
  activation: ActivationSettings;
  visualizerStyle: VisualizerStyleId | string;
  overlayOpacity: number;
  overlayElements: OverlayElements;
  overlayPlacement: OverlayPosition;
  featureShortcuts: FeatureShortcuts;
  recordingFeatureId: FeatureToggleId | null;
  voiceToggles: VoiceToggles;
  /** The back end's refusal of the last captured shortcut, by "ptt" or feature id; shown beside its button. */
  shortcutRefusals: Record<string, string>;
  // AI provider
  selectedProvider: ProviderId | string;
  providerApiKeys: Record<ProviderId, string>;
  apiKeyInput: string;
  apiKeyStatus: ApiKeyStatus;
  selectedModel: string;
  availableModels: ModelInfo[];
  modelNotice: string;
  isLoadingModels: boolean;
  isChangingProvider: boolean;
  providerChangeError: string;
  /** Why the last key save failed (the credential store's message); empty while none failed. */
  apiKeySaveError: string;
  // Text, style and insertion
  filters: AiFilterSettings;
  targetLanguage: OutputLanguage | null;
  clipboardTrigger: string;
  questionMode: QuestionModeSettings;
  // Dictionary and snippets
  dictionary: DictionaryEntry[];
  newIncorrect: string;
  newCorrect: string;
  snippets: VoiceSnippet[];
  newSnippetTrigger: string;
  newSnippetContent: string;
  editingSnippetId: string | null;
  // History
  history: HistoryEntry[];
  historyLimit: HistoryLimit;
  playingIndex: number | null;
  playingAudio: HTMLAudioElement | null;
  hoveredIndex: number | null;
  // Feedback
  feedbackMessage: string;
  feedbackCategory: string;
  feedbackContact: string;
  attachDiagnostics: boolean;
  isSubmittingFeedback: boolean;
  feedbackStatus: FeedbackStatus;
}

/** A fresh copy of the initial values (records are never shared between windows or tests). */
export function initialSettingsValues(): SettingsValues {
  return {
    activeTab: 'recording',
    helpTopic: null,
    showOnboarding: false,
    appVersion: '',
    hotkey: 'Loading...',
    isRecordingHotkey: false,
    activation: { ...activationDefaults },
    visualizerStyle: 'wave',
    overlayOpacity: defaultOverlayOpacity,
    overlayElements: allOverlayElements(),
    overlayPlacement: { mode: 'bottom' },
    featureShortcuts: initialFeatureShortcuts(),
    recordingFeatureId: null,
    voiceToggles: initialVoiceToggles(),
    shortcutRefusals: {},
    selectedProvider: 'groq',
    providerApiKeys: { sottovox: '', groq: '', openai: '', openrouter: '', anthropic: '', gemini: '' },
    apiKeyInput: '',
    apiKeyStatus: 'none',
    selectedModel: 'openai/gpt-oss-20b',
    availableModels: [],
    modelNotice: '',
    isLoadingModels: false,
    isChangingProvider: false,
    providerChangeError: '',
    apiKeySaveError: '',
    filters: { preset: 'default', custom: { ...defaultFilterSet } },
    targetLanguage: null,
    clipboardTrigger: 'Zwischenablage, Clipboard',
    questionMode: { ...questionModeDefaults },
    dictionary: [],
    newIncorrect: '',
    newCorrect: '',
    snippets: [],
    newSnippetTrigger: '',
    newSnippetContent: '',
    editingSnippetId: null,
    history: [],
    historyLimit: 1000,
    playingIndex: null,
    playingAudio: null,
    hoveredIndex: null,
    feedbackMessage: '',
    feedbackCategory: 'Improvement',
    feedbackContact: '',
    attachDiagnostics: true,
    isSubmittingFeedback: false,
    feedbackStatus: 'idle',
  };
}

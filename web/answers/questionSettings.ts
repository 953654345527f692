// The question settings record and the names shared by the question flow.

export type AfterClose = 'hide' | 'keep';
export type AnswerDisplay = 'overlay' | 'window';

export interface QuestionModeSettings {
  enabled: boolean;
  keywords: string;
  closeOnClickOutside: boolean;
  afterClose: AfterClose;
  autoCopy: boolean;
  answerDisplay: AnswerDisplay;
  webSearch: boolean;
}


export const questionModeDefaults: Readonly<QuestionModeSettings> = Object.freeze({
  enabled: true,
  keywords: 'Sottovox',
  closeOnClickOutside: true,
  afterClose: 'hide',
  autoCopy: false,
  answerDisplay: 'overlay',
  webSearch: true,
});

export function normalizeQuestionMode(stored: unknown): QuestionModeSettings {
  const value: Record<string, unknown> =
    typeof stored === 'object' && stored !== null ? (stored as Record<string, unknown>) : {};
  const flag = (key: keyof QuestionModeSettings, fallback: boolean): boolean =>
    typeof value[key] === 'boolean' ? (value[key] as boolean) : fallback;
  return {
    enabled: flag('enabled', questionModeDefaults.enabled),
    keywords: typeof value.keywords === 'string' ? value.keywords : questionModeDefaults.keywords,
    closeOnClickOutside: flag('closeOnClickOutside', questionModeDefaults.closeOnClickOutside),
    afterClose: value.afterClose === 'keep' || value.afterClose === 'hide' ? value.afterClose : questionModeDefaults.afterClose,
    autoCopy: flag('autoCopy', questionModeDefaults.autoCopy),
    answerDisplay:
      value.answerDisplay === 'window' || value.answerDisplay === 'overlay'
        ? value.answerDisplay
        : questionModeDefaults.answerDisplay,
    webSearch: flag('webSearch', questionModeDefaults.webSearch),
  };
}

export function closeActionFor(settings: QuestionModeSettings): 'minimize' | 'hide' {
  return settings.afterClose === 'keep' ? 'minimize' : 'hide';
}

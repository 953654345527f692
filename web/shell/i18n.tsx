// The interface language of one window: starts as the system language, takes the stored choice,
// and follows every "app-language-changed" broadcast.
import { createContext, useContext, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import type { Unlisten } from './bridge';
import { emitPageEvent, listenPageEvent, type EmitPageEvent, type ListenPageEvent } from './settingsRegistry';
import { readSetting, settingsStore, writeSetting, type StoreHandle } from './store';
import { translatePage as defaultTranslatePage } from './translatePage';
import { textChooser, uiLabels, type ChooseText, type UiLanguage } from './translations';

export { chooseText, textChooser, type ChooseText, type UiLanguage } from './translations';


export interface I18nContextValue {
  language: UiLanguage;
  systemLanguage: UiLanguage;
  setLanguage(language: UiLanguage): Promise<void>;
  t(key: string): string;
}

export function isUiLanguage(value: unknown): value is UiLanguage {
  return value === 'de' || value === 'en';
}

/** "de" when the language tag, in lower case, begins with "de"; "en" for every other tag. */
export function systemLanguageOf(tag: string | undefined | null): UiLanguage {
  return typeof tag === 'string' && tag.toLowerCase().startsWith('de') ? 'de' : 'en';
}

/** The ports the provider works through; the page's real ones unless a test hands in others. */
export interface I18nPorts {
  store: StoreHandle;
  listen: ListenPageEvent;
  emit: EmitPageEvent;
  languageTag: () => string | undefined;
  translatePage: (language: UiLanguage) => () => void;
}

const defaultPorts: I18nPorts = {
  store: settingsStore,
  listen: listenPageEvent,
  emit: emitPageEvent,
  languageTag: () => navigator.language,
  translatePage: defaultTranslatePage,
};

const I18nContext = createContext<I18nContextValue | null>(null);

export function I18nProvider({ children, ports }: { children?: ReactNode; ports?: Partial<I18nPorts> }) {
  const p = useMemo(() => ({ ...defaultPorts, ...ports }), [ports]);
  const [systemLanguage] = useState<UiLanguage>(() => systemLanguageOf(p.languageTag()));
  const [language, setLanguageState] = useState<UiLanguage>(systemLanguage);

  useEffect(() => {
    let active = true;
    let unlisten: Unlisten | undefined;
    // A failed read is left to the page's report of unhandled rejections; the system language stays.
    void readSetting(p.store, 'app-language').then((stored) => {
      if (active) setLanguageState(isUiLanguage(stored) ? stored : systemLanguage);
    });
    void p
      .listen('app-language-changed', (e) => {
        // Only the two interface languages are meaningful; anything else is ignored.
        if (active && isUiLanguage(e.payload)) setLanguageState(e.payload);
      })
      .then((stop) => {
        if (active) unlisten = stop;
        else stop();
      });
    return () => {
      active = false;
      unlisten?.();
    };
  }, [p, systemLanguage]);

  // Before paint, so a German window never flashes its English source texts.
  useLayoutEffect(() => {
    document.documentElement.lang = language;
    return p.translatePage(language);
  }, [p, language]);

  const value = useMemo<I18nContextValue>(
    () => ({
      language,
      systemLanguage,
      async setLanguage(next: UiLanguage) {
        await writeSetting(p.store, 'app-language', next);
        setLanguageState(next);
        await p.emit('app-language-changed', next);
      },
      t: (key: string) => {
        const labels = uiLabels[language];
        return Object.prototype.hasOwnProperty.call(labels, key) ? labels[key] : '';
      },
    }),
    [language, systemLanguage, p],
  );

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

/** The text chooser of the current interface language (see TEXTS.md). */
export function useLabel(): ChooseText {
  const { language } = useI18n();
  return useMemo(() => textChooser(language), [language]);
}

export function useI18n(): I18nContextValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error('useI18n must be used inside I18nProvider');
  return value;
}

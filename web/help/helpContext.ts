// What every part of the settings window reaches the help through: its openHelp and the interface
// language. Outside a settings window the help does nothing and speaks English.
import { createContext, useContext } from 'react';
import type { UiLanguage } from '../shell/translations';

export interface HelpContextValue {
  openHelp: (topic?: string) => void;
  language: UiLanguage;
}

export const HelpContext = createContext<HelpContextValue>({ openHelp: () => undefined, language: 'en' });

export function useHelpContext(): HelpContextValue {
  return useContext(HelpContext);
}

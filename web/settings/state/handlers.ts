// The named handlers the settings pages call, one factory per page module.
import { createOnboardingHandlers } from '../../help/onboardingHandlers';
import { createAboutHandlers } from '../pages/about/handlers';
import { createDictionaryHandlers } from '../pages/dictionary/handlers';
import { createHistoryHandlers } from '../pages/history/handlers';
import { createInsertionHandlers } from '../pages/insertion/handlers';
import { createProviderHandlers } from '../pages/provider/handlers';
import { createShortcutHandlers } from '../pages/shortcuts/handlers';
import { createTextStyleHandlers } from '../pages/textStyle/handlers';
import type { SettingsHandlerContext } from './handlerContext';
import { createLookHandlers } from './lookHandlers';
import type { SettingsPorts } from './ports';
import type { SettingsState } from './useSettingsState';

const factories = [
  createLookHandlers,
  createProviderHandlers,
  createShortcutHandlers,
  createTextStyleHandlers,
  createDictionaryHandlers,
  createInsertionHandlers,
  createHistoryHandlers,
  createAboutHandlers,
  createOnboardingHandlers,
] as const;

type UnionToIntersection<U> = (U extends unknown ? (x: U) => void : never) extends (x: infer I) => void ? I : never;
export type SettingsHandlers = UnionToIntersection<ReturnType<(typeof factories)[number]>>;

export function createSettingsHandlers(state: SettingsState, ports: SettingsPorts): SettingsHandlers {
  const all = {} as SettingsHandlers;
  const context: SettingsHandlerContext = { state, ports, handlers: () => all };
  for (const factory of factories) Object.assign(all, factory(context));
  return all;
}

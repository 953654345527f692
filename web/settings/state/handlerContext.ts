// What each page's handler factory receives: the window's state (values, setters, references and
// state-side operations), the ports, and every handler of the window (for handlers that call
// another page's handler, such as the end of the onboarding fetching the model list).
import type { SettingsPorts } from './ports';
import type { SettingsState } from './useSettingsState';
import type { SettingsHandlers } from './handlers';

export interface SettingsHandlerContext {
  state: SettingsState;
  ports: SettingsPorts;
  handlers: () => SettingsHandlers;
}

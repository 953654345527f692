// Handlers of the about and feedback page; none yet.
import type { SettingsHandlerContext } from '../../state/handlerContext';

export function createAboutHandlers(_context: SettingsHandlerContext) {
  return {};
}

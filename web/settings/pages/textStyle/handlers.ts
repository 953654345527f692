// Handlers of the Text & style page; none yet.
import type { SettingsHandlerContext } from '../../state/handlerContext';

export function createTextStyleHandlers(_context: SettingsHandlerContext) {
  return {};
}

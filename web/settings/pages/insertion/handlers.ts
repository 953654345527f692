// Handlers of the insertion and clipboard page; none yet.
import type { SettingsHandlerContext } from '../../state/handlerContext';

export function createInsertionHandlers(_context: SettingsHandlerContext) {
  return {};
}

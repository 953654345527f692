// Handlers of the history and privacy page; none yet.
import type { SettingsHandlerContext } from '../../state/handlerContext';

export function createHistoryHandlers(_context: SettingsHandlerContext) {
  return {};
}

// Handlers of the dictionary and snippets pages; none yet.
import type { SettingsHandlerContext } from '../../state/handlerContext';

export function createDictionaryHandlers(_context: SettingsHandlerContext) {
  return {};
}

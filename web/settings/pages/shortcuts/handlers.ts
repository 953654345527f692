// Handlers of the keyboard and voice shortcuts page; none yet.
import type { SettingsHandlerContext } from '../../state/handlerContext';

export function createShortcutHandlers(_context: SettingsHandlerContext) {
  return {};
}

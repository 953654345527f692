// Handlers of the insertion and clipboard page: the trigger words, stored as typed on every change
// (an empty text makes the overlay listen for the default words).
import { writeSetting } from '../../../shell/store';
import type { SettingsHandlerContext } from '../../state/handlerContext';

export function createInsertionHandlers({ state, ports }: SettingsHandlerContext) {
  return {
    async handleClipboardTriggerChange(text: string) {
      state.setClipboardTrigger(text);
      await writeSetting(ports.store, 'clipboard-trigger', text);
    },
  };
}

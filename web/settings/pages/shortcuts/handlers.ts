// Handlers of the keyboard and voice shortcuts page.
import type { FeatureToggleId } from '../../../overlay/dictationToggles';
import type { SettingsHandlerContext } from '../../state/handlerContext';
import { refusalsWith } from './accelerator';

export function createShortcutHandlers({ state, ports }: SettingsHandlerContext) {
  return {
    /** Shows "Not set", stores "none" for the feature and has the back end drop its registration. */
    async handleClearFeatureShortcut(id: FeatureToggleId) {
      state.setShortcutRefusals((current) => refusalsWith(current, id, null));
      await state.updateFeatureShortcut(id, 'none');
      try {
        await ports.invoke('update_feature_shortcut', { id, newShortcut: 'none' });
      } catch (error) {
        console.error(`Failed to clear feature shortcut ${id}:`, error);
      }
    },
  };
}

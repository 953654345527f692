// Handlers of the Text & style page (the switches also of the insertion page): the state first,
// then the key written and saved. Neither filter handler broadcasts.
import type { FilterKey } from '../../../ai/cleanupPrompt';
import type { OutputLanguage } from '../../../ai/styles';
import { writeSetting } from '../../../shell/store';
import type { SettingsHandlerContext } from '../../state/handlerContext';
import { applyPreset, toggleFilter } from './presets';

export function createTextStyleHandlers({ state, ports }: SettingsHandlerContext) {
  return {
    async handleLanguageChange(value: OutputLanguage | string) {
      state.setTargetLanguage(value as OutputLanguage);
      await writeSetting(ports.store, 'target-language', value);
    },
    async handlePresetChange(preset: string) {
      const next = applyPreset(state.filters, preset);
      state.setFilters(next);
      await writeSetting(ports.store, 'ai-filters', next);
    },
    async handleFilterToggle(key: FilterKey) {
      const next = toggleFilter(state.filters, key);
      state.setFilters(next);
      await writeSetting(ports.store, 'ai-filters', next);
    },
  };
}

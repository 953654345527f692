// The overlay's looks: stored for the next start and broadcast so the overlay page applies them
// at once, without reading the store.
import { clampOverlayOpacity, type OverlayElements } from '../../overlay/looks';
import type { VisualizerStyleId } from '../../overlay/visualizer';
import { writeSetting } from '../../shell/store';
import type { SettingsHandlerContext } from './handlerContext';

export function createLookHandlers({ state, ports }: SettingsHandlerContext) {
  return {
    async handleStyleChange(id: VisualizerStyleId) {
      state.setVisualizerStyle(id);
      await writeSetting(ports.store, 'visualizer-style', id);
      await ports.emit('visualizer-changed', { value: id });
    },
    async handleOverlayOpacityChange(value: number) {
      const v = clampOverlayOpacity(value);
      state.setOverlayOpacity(v);
      await ports.emit('overlay-opacity-changed', { value: v });
      await writeSetting(ports.store, 'overlay-opacity', v);
    },
    async saveOverlayElements(elements: OverlayElements) {
      state.setOverlayElements(elements);
      await ports.emit('overlay-elements-changed', { value: elements });
      await writeSetting(ports.store, 'overlay-elements', elements);
    },
  };
}

// The settings window's one state hook: every value, the state-side operations and every handler,
// with the loader and the two listeners.
import { useEffect, useMemo, useRef } from 'react';
import { normalizeOverlayPosition } from '../../overlay/placement';
import type { AiFilterSettings } from '../../ai/cleanupPrompt';
import { createSettingsHandlers } from './handlers';
import { loadSettings } from './loader';
import { defaultSettingsPorts, type SettingsPorts } from './ports';
import { useSettingsState } from './useSettingsState';
import { useKeyCapture } from '../pages/shortcuts/useKeyCapture';
import { useVisualizerPreviews } from '../pages/recording/useVisualizerPreviews';

export function useSettings(portsOverride?: SettingsPorts) {
  const ports = useMemo(() => portsOverride ?? defaultSettingsPorts(), [portsOverride]);
  const state = useSettingsState(ports);
  const handlers = useMemo(() => createSettingsHandlers(state, ports), [state, ports]);
  const latest = useRef(handlers);
  latest.current = handlers;
  useKeyCapture(state, ports);
  useVisualizerPreviews(state);

  // The loader and the version request run once per page load. A failing store read ends the
  // loader and is left to the page shell's report of unhandled rejections.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void loadSettings({
      ports,
      set: state,
      loadLiveModels: (p, k) => latest.current.loadLiveModels(p, k),
      providerChanging: () => state.providerChangeRef.current,
    });
    ports.appVersion().then(
      (version) => state.setAppVersion(typeof version === 'string' ? version : ''),
      () => undefined,
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    let active = true;
    const stops: Array<() => void> = [];
    const keep = (stop: () => void) => (active ? stops.push(stop) : stop());
    void ports
      .listen('filters-changed', (event) => {
        const value = (event.payload as { value?: unknown } | null)?.value;
        if (value !== undefined && value !== null) state.setFilters(value as AiFilterSettings);
      })
      .then(keep);
    void ports
      .listen('overlay-position-changed', (event) => {
        state.setOverlayPlacement(normalizeOverlayPosition((event.payload as { value?: unknown } | null)?.value));
      })
      .then(keep);
    return () => {
      active = false;
      stops.forEach((stop) => stop());
    };
    // Setters are stable; the listeners live as long as the page.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ports]);

  return useMemo(() => ({ ...state, ...handlers }), [state, handlers]);
}

export type Settings = ReturnType<typeof useSettings>;

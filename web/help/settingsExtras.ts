// The settings window's updater, what's-new check and context-help key, installed by its state
// hook on every render.
import { useMemo } from 'react';
import type { SettingsPorts } from '../settings/state/ports';
import { useHelpKey } from './contextHelp';
import type { ReleaseNote } from './releaseNoteTypes';
import { useUpdater, type SettingsUpdater } from './updater';
import { useWhatsNew } from './whatsNewRule';

export type { SettingsUpdater, UpdaterState } from './updater';

export interface SettingsExtras {
  updater: SettingsUpdater | null;
  whatsNew: ReleaseNote[] | null;
  closeWhatsNew: () => void;
}

/** What the extras need from the settings state besides openHelp. */
export interface SettingsExtrasContext {
  ports: SettingsPorts;
  /** The running version; empty until the shell has told it. */
  appVersion: string;
  /** Whether the push-to-talk key or a feature shortcut is being captured. */
  capturing: boolean;
}

export function useSettingsExtras(openHelp: (topic?: string) => void, context: SettingsExtrasContext): SettingsExtras {
  const { ports, appVersion, capturing } = context;
  useHelpKey(openHelp, capturing);
  const updater = useUpdater(ports.updater);
  const { whatsNew, closeWhatsNew } = useWhatsNew(ports.store, appVersion);
  return useMemo(() => ({ updater, whatsNew, closeWhatsNew }), [updater, whatsNew, closeWhatsNew]);
}

// The settings window's updater, what's-new check and context-help key, installed by its state
// hook on every render.
import type { SettingsPorts } from '../settings/state/ports';
import { useHelpKey } from './contextHelp';
import type { ReleaseNote } from './releaseNoteTypes';

export interface SettingsUpdater {
  state: unknown;
  checkNow(): Promise<void>;
  install(): Promise<void>;
}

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

const none: SettingsExtras = { updater: null, whatsNew: null, closeWhatsNew: () => undefined };

export function useSettingsExtras(openHelp: (topic?: string) => void, context: SettingsExtrasContext): SettingsExtras {
  useHelpKey(openHelp, context.capturing);
  return none;
}

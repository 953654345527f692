// The settings window's updater, what's-new check and context-help key, installed by its state
// hook. Until the help and the updates are built this installs nothing and offers nothing.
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

const none: SettingsExtras = { updater: null, whatsNew: null, closeWhatsNew: () => undefined };

/** Called once per render of the settings state with the window's openHelp. */
export function useSettingsExtras(_openHelp: (topic?: string) => void): SettingsExtras {
  return none;
}

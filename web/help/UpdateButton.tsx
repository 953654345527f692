// The sidebar's update notice, shown only while an update is available; not built yet.
import type { SettingsUpdater } from './settingsExtras';

export interface UpdateButtonProps {
  lang: string;
  updater: SettingsUpdater | null;
  onOpen: () => void;
}

export function UpdateButton(_props: UpdateButtonProps) {
  return null;
}

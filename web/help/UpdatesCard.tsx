// The About page's updates card; not built yet.
import type { SettingsUpdater } from './settingsExtras';

export interface UpdatesCardProps {
  lang: string;
  updater: SettingsUpdater | null;
  currentVersion: string;
}

export function UpdatesCard(_props: UpdatesCardProps) {
  return null;
}

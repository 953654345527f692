// The sidebar's update notice, shown only while an update is available; a click opens About &
// feedback, where the updates card installs it.
import { chooseText, type UiLanguage } from '../shell/translations';
import type { SettingsUpdater } from './settingsExtras';

export interface UpdateButtonProps {
  lang: string;
  updater: SettingsUpdater | null;
  onOpen: () => void;
}

export function UpdateButton({ lang, updater, onOpen }: UpdateButtonProps) {
  const state = updater?.state;
  if (state?.status !== 'available') return null;
  const text = (en: string, de: string) => chooseText(lang as UiLanguage, en, de);
  return (
    <button
      type="button"
      translate="no"
      data-update-notice=""
      onClick={onOpen}
      className="flex w-full flex-col items-start gap-0.5 rounded-md border border-emerald-700/60 bg-emerald-500/10 px-3 py-2 text-left hover:bg-emerald-500/20"
    >
      <span className="text-sm font-medium text-emerald-200">{text('Update available', 'Update verfügbar')}</span>
      <span className="text-xs text-emerald-300/80">
        {state.version}
        {' · '}
        {text('install now', 'jetzt installieren')}
        {' →'}
      </span>
    </button>
  );
}

// What the settings window works through: the real page services, or the stand-ins a test hands in.
import { readApiKey } from '../../ai/keys';
import { defaultUpdaterServices, type UpdaterServices } from '../../help/updater';
import { listModels, type ModelInfo } from '../../ai/providers';
import { invokeCommand } from '../../shell/bridge';
import { appInfo, opener } from '../../shell/services';
import { emitPageEvent, listenPageEvent } from '../../shell/settingsRegistry';
import { settingsStore, type StoreHandle } from '../../shell/store';

export interface SettingsPorts {
  store: StoreHandle;
  emit: typeof emitPageEvent;
  listen: typeof listenPageEvent;
  invoke: (command: string, args: Record<string, unknown>) => Promise<unknown>;
  /** The provider's key, trimmed; "" when none is stored. */
  readApiKey: (provider: string) => Promise<string>;
  listModels: (provider: string, key: string) => Promise<ModelInfo[]>;
  appVersion: () => Promise<string>;
  openUrl: (address: string) => Promise<void>;
  /** The update check, download and install, and the program's restart. */
  updater: UpdaterServices;
}

export function defaultSettingsPorts(): SettingsPorts {
  return {
    store: settingsStore,
    emit: emitPageEvent,
    listen: listenPageEvent,
    invoke: invokeCommand,
    readApiKey: (provider) => readApiKey(settingsStore, provider),
    listModels: (provider, key) => listModels(provider, key),
    appVersion: () => appInfo.getVersion(),
    openUrl: (address) => opener.openUrl(address),
    updater: defaultUpdaterServices,
  };
}

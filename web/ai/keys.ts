// API keys live in the system keyring, reached through the secret commands of
// the back end. An older installation kept plain copies in "settings.json"
// under the same names: they are still read, and moved into the keyring at
// start-up.

import { legacyApiKeySetting, type LegacyApiKeySetting } from '../shell/settingsRegistry';
import { deleteSetting, readSetting, type StoreHandle } from '../shell/store';
import { errorText } from './http';
import { isProviderId, type ProviderId } from './providers';

/** The page's command call: resolves to the JSON answer, rejects with the error text. */
export type InvokeCommand = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** The order in which plain copies are moved into the keyring. */
export const keyMigrationOrder: readonly ProviderId[] = ['groq', 'openai', 'openrouter', 'anthropic', 'gemini', 'sottovox'];

export function secretName(provider: string): string {
  return `${provider}-api-key`;
}

/**
 * An InvokeCommand that loads the real command bridge only on its first call,
 * so that a page which never touches a key never loads it.
 */
export function lazyInvoke(load: () => Promise<InvokeCommand>): InvokeCommand {
  let loaded: Promise<InvokeCommand> | undefined;
  return async (command, args) => {
    loaded ??= load().catch((error: unknown) => {
      loaded = undefined; // let a later call try again
      throw error;
    });
    return (await loaded)(command, args);
  };
}

/** The page's own bridge, loaded on the first secret command. */
export const pageInvoke: InvokeCommand = lazyInvoke(() => import('../shell/bridge').then((bridge) => bridge.invokeCommand));

/** Where an older installation kept the provider's key in plain; only the six providers had one. */
function plainCopyKey(provider: string): LegacyApiKeySetting | undefined {
  return isProviderId(provider) ? legacyApiKeySetting(provider) : undefined;
}

async function plainCopy(store: StoreHandle, provider: string): Promise<string> {
  const key = plainCopyKey(provider);
  if (key === undefined) return '';
  const value = await readSetting(store, key);
  return typeof value === 'string' ? value.trim() : '';
}

/** The provider's key, trimmed; "" when there is none. A keyring failure falls back to the plain copy. */
export async function readApiKey(
  store: StoreHandle,
  provider: string,
  invoke: InvokeCommand = pageInvoke,
): Promise<string> {
  const name = secretName(provider);
  try {
    const stored = await invoke('secret_get', { name });
    if (typeof stored === 'string' && stored.trim() !== '') return stored.trim();
  } catch {
    // An unreachable keyring is not an error here: the plain copy is tried next.
  }
  return plainCopy(store, provider);
}

async function dropPlainCopy(store: StoreHandle, provider: string): Promise<void> {
  const key = plainCopyKey(provider);
  if (key !== undefined) await deleteSetting(store, key);
  await store.save();
}

/**
 * Stores (or, for a blank value, removes) the provider's key in the keyring and
 * drops any plain copy. Fails with the secret command's error text when the
 * keyring does not take the key, or when a removal fails: the caller must not
 * report a key as gone while it is still stored and sent.
 */
export async function saveApiKey(
  store: StoreHandle,
  provider: string,
  value: string,
  invoke: InvokeCommand = pageInvoke,
): Promise<void> {
  const name = secretName(provider);
  const key = value.trim();
  if (key !== '') {
    try {
      await invoke('secret_set', { name, value: key });
    } catch (error) {
      // Nothing goes to "settings.json": a key is never kept in plain.
      throw new Error(errorText(error));
    }
    await dropPlainCopy(store, provider);
    return;
  }
  let failure: unknown;
  let failed = false;
  try {
    await invoke('secret_delete', { name });
  } catch (error) {
    failed = true;
    failure = error;
  }
  await dropPlainCopy(store, provider);
  if (failed) throw new Error(errorText(failure));
}

/**
 * Moves plain copies from the settings into the keyring; answers how many
 * plain copies left the settings. A key already in the keyring is never
 * replaced by a plain copy: the copy is only removed then. A copy stays when
 * the keyring does not give back what was written. A rejected command stops
 * the migration without saving, so the rest is tried at the next start.
 */
export async function migrateApiKeys(store: StoreHandle, invoke: InvokeCommand = pageInvoke): Promise<number> {
  let count = 0;
  for (const provider of keyMigrationOrder) {
    const name = secretName(provider);
    const plain = await plainCopy(store, provider);
    if (plain === '') continue;
    try {
      const existing = await invoke('secret_get', { name });
      const alreadyStored = typeof existing === 'string' && existing.trim() !== '';
      if (!alreadyStored) {
        await invoke('secret_set', { name, value: plain });
        const readBack = await invoke('secret_get', { name });
        if (readBack !== plain) continue;
      }
    } catch {
      return count;
    }
    await deleteSetting(store, legacyApiKeySetting(provider));
    count += 1;
  }
  if (count > 0) await store.save();
  return count;
}

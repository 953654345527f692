// API keys live in the system keyring, reached through the secret commands of
// the back end. An older installation kept plain copies in "settings.json"
// under the same names: they are still read, and moved into the keyring at
// start-up.

import { errorText } from './http';
import type { ProviderId, SettingsStoreLike } from './providers';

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

async function plainCopy(store: SettingsStoreLike, name: string): Promise<string> {
  const entry = await store.get(name);
  return typeof entry?.value === 'string' ? entry.value.trim() : '';
}

/** The provider's key, trimmed; "" when there is none. A keyring failure falls back to the plain copy. */
export async function readApiKey(
  store: SettingsStoreLike,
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
  return plainCopy(store, name);
}

async function dropPlainCopy(store: SettingsStoreLike, name: string): Promise<void> {
  await store.delete(name);
  await store.save();
}

/**
 * Stores (or, for a blank value, removes) the provider's key in the keyring and
 * drops any plain copy. Fails with the secret command's error text when the
 * keyring does not take the key, or when a removal fails: the caller must not
 * report a key as gone while it is still stored and sent.
 */
export async function saveApiKey(
  store: SettingsStoreLike,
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
    await dropPlainCopy(store, name);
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
  await dropPlainCopy(store, name);
  if (failed) throw new Error(errorText(failure));
}

/**
 * Moves plain copies from the settings into the keyring; answers how many
 * plain copies left the settings. A key already in the keyring is never
 * replaced by a plain copy: the copy is only removed then. A copy stays when
 * the keyring does not give back what was written. A rejected command stops
 * the migration without saving, so the rest is tried at the next start.
 */
export async function migrateApiKeys(store: SettingsStoreLike, invoke: InvokeCommand = pageInvoke): Promise<number> {
  let count = 0;
  for (const provider of keyMigrationOrder) {
    const name = secretName(provider);
    const plain = await plainCopy(store, name);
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
    await store.delete(name);
    count += 1;
  }
  if (count > 0) await store.save();
  return count;
}

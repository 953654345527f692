// The settings window's self-update: one check when the page loads and on demand, the download and
// install of the update found with its progress, then the program's restart. A store installation
// is updated by the store and never checks; a build without an update channel never checks either.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { getBridge } from '../shell/bridge';
import { isStorePackage } from '../shell/retention';
import { updater as shellUpdater, type Update } from '../shell/updater';

export type UpdaterState =
  | { status: 'idle' }
  | { status: 'checking' }
  | { status: 'store' }
  | { status: 'no-channel' }
  | { status: 'available'; version: string; notes: string; raw: unknown }
  | { status: 'current' }
  | { status: 'installing'; progress: number }
  | { status: 'error'; message: string };

export interface SettingsUpdater {
  state: UpdaterState;
  checkNow(): Promise<void>;
  install(): Promise<void>;
}

export interface UpdaterServices {
  /** False when the build has no update channel: there is nothing to check. Absent: it has one. */
  updateChannel?: boolean;
  isStorePackage(): Promise<boolean>;
  check(): Promise<Update | null>;
  relaunch(): Promise<void>;
}

export const defaultUpdaterServices: UpdaterServices = {
  // The program's build tells the pages whether it has an update channel: Vite replaces this with
  // "on" or "off". A page build that was told nothing keeps its check, whose failure says why.
  updateChannel: import.meta.env.VITE_SV_UPDATE_CHANNEL !== 'off',
  isStorePackage,
  check: () => shellUpdater.check(),
  relaunch: async () => {
    await getBridge().invoke('plugin:process|restart', {});
  },
};

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The notes of an available update: the manifest's changelog in the language, else the notes text's lines. */
export function updateNotes(raw: unknown, notes: string, language: string): { title: string; items: string[] } {
  const lang = language === 'de' ? 'de' : 'en';
  const changelog = (raw as { changelog?: unknown } | null)?.changelog as
    | { title?: Record<string, unknown>; de?: unknown; en?: unknown }
    | undefined;
  const list = changelog?.[lang];
  if (Array.isArray(list) && list.length > 0 && list.every((item) => typeof item === 'string')) {
    const title = changelog?.title?.[lang];
    return { title: typeof title === 'string' ? title : '', items: list as string[] };
  }
  const items = notes
    .split(/\r?\n/)
    .map((line) => line.replace(/^\s*[•\-*]\s*/, '').trim())
    .filter((line) => line !== '');
  return { title: '', items };
}

// The update the last successful check found: one per page, outside any component.
let pendingUpdate: Update | null = null;

export function useUpdater(services: UpdaterServices = defaultUpdaterServices): SettingsUpdater {
  const [state, setState] = useState<UpdaterState>(() =>
    services.updateChannel === false ? { status: 'no-channel' } : { status: 'idle' },
  );
  const servicesRef = useRef(services);
  servicesRef.current = services;

  const checkNow = useCallback(async () => {
    const { isStorePackage: storePackage, check, updateChannel } = servicesRef.current;
    if (updateChannel === false) return;
    setState({ status: 'checking' });
    if (await storePackage()) {
      setState({ status: 'store' });
      return;
    }
    try {
      const update = await check();
      if (update) {
        pendingUpdate = update;
        setState({ status: 'available', version: update.version, notes: update.body ?? '', raw: update.rawJson });
      } else {
        setState({ status: 'current' });
      }
    } catch (error) {
      setState({ status: 'error', message: messageOf(error) });
    }
  }, []);

  const install = useCallback(async () => {
    const update = pendingUpdate;
    if (!update) return;
    let total = 0;
    let done = 0;
    setState({ status: 'installing', progress: 0 });
    try {
      await update.downloadAndInstall((event) => {
        if (event.event === 'Started') {
          total = event.data.contentLength ?? 0;
        } else if (event.event === 'Progress') {
          done += event.data.chunkLength;
          // A server may send more than it announced: the bar stops at 100 %.
          setState({ status: 'installing', progress: total > 0 ? Math.min(1, done / total) : 0 });
        }
      });
      await servicesRef.current.relaunch();
    } catch (error) {
      setState({ status: 'error', message: messageOf(error) });
    }
  }, []);

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void checkNow();
  }, [checkNow]);

  return useMemo(() => ({ state, checkNow, install }), [state, checkNow, install]);
}

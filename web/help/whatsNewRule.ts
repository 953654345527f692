// The what's-new rule: after an update, the notes of every version since the one last seen are
// shown once; a first run (onboarding not finished) only remembers the running version.
import { useCallback, useEffect, useState } from 'react';
import { readSetting, writeSetting, type StoreHandle } from '../shell/store';
import { compareVersions, releaseNotes, releaseNotesBetween } from './releaseNotes';
import type { ReleaseNote } from './releaseNoteTypes';

/** The rows to show for the running version, given the version last seen and whether onboarding is done. */
export function whatsNewRows(
  running: string,
  lastSeen: string | null,
  onboardingDone: boolean,
  table: readonly ReleaseNote[] = releaseNotes,
): ReleaseNote[] {
  if (!onboardingDone) return [];
  if (lastSeen === null) return table.filter((row) => compareVersions(row.version, running) === 0);
  return compareVersions(running, lastSeen) > 0 ? releaseNotesBetween(lastSeen, running, table) : [];
}

/** Runs the rule each time the running version becomes known; `close` marks it as seen. */
export function useWhatsNew(store: StoreHandle, appVersion: string) {
  const [whatsNew, setWhatsNew] = useState<ReleaseNote[] | null>(null);

  useEffect(() => {
    if (appVersion === '') return undefined;
    let current = true;
    void (async () => {
      const stored = await readSetting(store, 'last-seen-version');
      const lastSeen = typeof stored === 'string' && stored !== '' ? stored : null;
      const onboardingDone = (await readSetting(store, 'has-completed-onboarding')) === true;
      const rows = whatsNewRows(appVersion, lastSeen, onboardingDone);
      if (!current) return;
      if (rows.length > 0) setWhatsNew(rows);
      else if (lastSeen !== appVersion) await writeSetting(store, 'last-seen-version', appVersion);
    })().catch(() => undefined); // not reported: the rule runs again at the next start
    return () => {
      current = false;
    };
  }, [store, appVersion]);

  const closeWhatsNew = useCallback(() => {
    setWhatsNew(null);
    if (appVersion !== '') void writeSetting(store, 'last-seen-version', appVersion).catch(() => undefined);
  }, [store, appVersion]);

  return { whatsNew, closeWhatsNew };
}

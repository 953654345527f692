// The About page's updates card: the installed version, the state of the check, the notes of an
// available update, and installing it after a confirmation.
import { useState } from 'react';
import { storeUpdatesLink } from '../shell/retention';
import { opener } from '../shell/services';
import { chooseText, type UiLanguage } from '../shell/translations';
import type { SettingsUpdater } from './settingsExtras';
import { NoteItems } from './ReleaseNoteList';
import { updateNotes } from './updater';

export interface UpdatesCardProps {
  lang: string;
  updater: SettingsUpdater | null;
  currentVersion: string;
}

const buttonClass = 'rounded-md px-3 py-1.5 text-sm font-medium disabled:cursor-not-allowed disabled:opacity-50';
const primary = `${buttonClass} bg-cyan-600 text-white hover:bg-cyan-500`;
const secondary = `${buttonClass} border border-slate-700 text-slate-200 hover:bg-slate-800`;

export function UpdatesCard({ lang, updater, currentVersion }: UpdatesCardProps) {
  const [confirming, setConfirming] = useState(false);
  const text = (en: string, de: string) => chooseText(lang as UiLanguage, en, de);
  const state = updater?.state ?? { status: 'idle' as const };

  let action;
  if (state.status === 'available' && !confirming) {
    action = (
      <button type="button" className={primary} onClick={() => setConfirming(true)}>
        {text(`Update to ${state.version}`, `Auf ${state.version} aktualisieren`)}
      </button>
    );
  } else if (state.status === 'available') {
    action = (
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-sm text-slate-300">{text('The app restarts.', 'Die App startet neu.')}</span>
        <button type="button" className={secondary} onClick={() => setConfirming(false)}>
          {text('Cancel', 'Abbrechen')}
        </button>
        <button
          type="button"
          className={primary}
          onClick={() => {
            setConfirming(false);
            void updater?.install();
          }}
        >
          {text('Install & restart', 'Installieren & neu starten')}
        </button>
      </div>
    );
  } else if (state.status === 'installing') {
    const percent = Math.round(state.progress * 100);
    action = (
      <div className="flex flex-col gap-1.5">
        <div className="h-2 w-full overflow-hidden rounded-full bg-slate-800" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
          <div className="h-full bg-cyan-500 transition-[width]" style={{ width: `${percent}%` }} />
        </div>
        <span className="text-xs text-slate-400">{text('Downloading… the app restarts by itself', 'Lädt … die App startet danach neu')}</span>
      </div>
    );
  } else if (state.status === 'no-channel') {
    action = (
      <p className="text-sm text-slate-400" data-update-channel="none">
        {text('This build does not update itself.', 'Dieser Build aktualisiert sich nicht selbst.')}
      </p>
    );
  } else if (state.status === 'store') {
    action = (
      <button type="button" className={secondary} onClick={() => void opener.openUrl(storeUpdatesLink).catch(() => undefined)}>
        {text('Updates in the Microsoft Store', 'Updates im Microsoft Store')}
      </button>
    );
  } else {
    action = (
      <button type="button" className={secondary} disabled={state.status === 'checking'} onClick={() => void updater?.checkNow()}>
        {text('Check for updates', 'Nach Updates suchen')}
      </button>
    );
  }

  const notes = state.status === 'available' ? updateNotes(state.raw, state.notes, lang) : null;

  return (
    <section translate="no" data-card="updates" className="flex flex-col gap-3 rounded-lg border border-slate-800 bg-slate-900/60 p-4">
      <h3 className="font-medium text-slate-100">Updates</h3>
      <p className="text-sm text-slate-300" data-update-status="">
        {currentVersion !== '' && (
          <>
            {text('Installed', 'Installiert')}: {currentVersion}
          </>
        )}
        {state.status === 'current' && (
          <>
            {currentVersion !== '' && ' · '}
            <span className="text-emerald-400">{text('up to date', 'aktuell')}</span>
          </>
        )}
        {state.status === 'checking' && (
          <>
            {' · '}
            {text('checking…', 'prüfe …')}
          </>
        )}
      </p>
      {action}
      {notes !== null && notes.items.length > 0 && state.status === 'available' && (
        <div className="flex flex-col gap-1.5">
          <p className="text-sm font-medium text-slate-200">
            {text(`New in ${state.version}`, `Neu in ${state.version}`)}
            {notes.title !== '' && `: ${notes.title}`}
          </p>
          <NoteItems items={notes.items} />
        </div>
      )}
      {state.status === 'error' && (
        <p role="alert" className="text-sm text-rose-300">
          {`${text('Could not check for updates. Please try again later.', 'Updates konnten nicht geprüft werden. Bitte später erneut versuchen.')} (${state.message})`}
        </p>
      )}
    </section>
  );
}

// The settings window: a sidebar with the navigation, the help and about entries and the
// interface-language switch, and a content pane that shows one section's page at a time.
import { useEffect } from 'react';
import { HelpContext } from '../help/helpContext';
import { Onboarding } from '../help/Onboarding';
import { UpdateButton } from '../help/UpdateButton';
import { WhatsNewDialog } from '../help/WhatsNewDialog';
import { formatHotkey } from '../overlay/activation';
import { sectionPages } from './pages';
import { isHighlighted, navigationGroups, sectionOf, settingsSections, textStyleSections, type SectionId } from './sections';
import { useSettings } from './state/useSettings';
import type { SettingsPorts } from './state/ports';

const entryBase = 'flex w-full items-center justify-between rounded-md px-3 py-1.5 text-left text-sm transition-colors';
const entryIdle = 'text-slate-300 hover:bg-slate-800/70 hover:text-slate-100';
const entryActive = 'bg-cyan-500/15 text-cyan-200';

export function SettingsWindow({ ports }: { ports?: SettingsPorts } = {}) {
  const settings = useSettings(ports);
  const { activeTab, setActiveTab, label, t, appLanguage, systemLanguage, setLanguage, openHelp } = settings;

  // F1 opens the help, except while a key capture takes every key.
  const capturing = settings.isRecordingHotkey || settings.recordingFeatureId !== null;
  useEffect(() => {
    if (capturing) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'F1' || event.defaultPrevented) return;
      event.preventDefault();
      openHelp();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [capturing, openHelp]);

  const Page = sectionPages[activeTab];
  const title = (id: SectionId) => label(sectionOf(id).en, sectionOf(id).de);

  return (
    <HelpContext.Provider value={{ openHelp, language: appLanguage }}>
      <div className="flex h-full w-full bg-slate-950 text-slate-100" data-page="settings">
        {settings.whatsNew && settings.whatsNew.length > 0 && !settings.showOnboarding && (
          <WhatsNewDialog lang={appLanguage} entries={settings.whatsNew} onClose={settings.closeWhatsNew} />
        )}
        {settings.showOnboarding && (
          <Onboarding
            language={appLanguage}
            hotkeyLabel={formatHotkey(settings.hotkey, appLanguage)}
            onFinish={(verifiedKey) => void settings.handleOnboardingFinished(verifiedKey)}
          />
        )}

        <aside translate="no" className="flex w-60 shrink-0 flex-col gap-4 border-r border-slate-800 bg-slate-900/70 p-4">
          <h1 className="px-1 text-lg font-semibold">{t('settings')}</h1>
          <UpdateButton lang={appLanguage} updater={settings.updater} onOpen={() => setActiveTab('support')} />
          <nav aria-label={label('Settings', 'Einstellungen')} className="flex flex-col gap-4">
            {navigationGroups.map((group) => (
              <div key={group.en} className="flex flex-col gap-1">
                <div className="px-3 text-xs font-medium uppercase tracking-wide text-slate-500">{label(group.en, group.de)}</div>
                <ul className="flex flex-col gap-0.5">
                  {group.items.map((id) => (
                    <li key={id}>
                      <button
                        type="button"
                        data-section={id}
                        aria-current={id === activeTab ? 'page' : undefined}
                        className={`${entryBase} ${isHighlighted(id, activeTab) ? entryActive : entryIdle}`}
                        onClick={() => setActiveTab(id)}
                      >
                        {title(id)}
                      </button>
                    </li>
                  ))}
                </ul>
              </div>
            ))}
          </nav>
          <div className="mt-auto flex flex-col gap-1">
            <button
              type="button"
              data-section="help"
              className={`${entryBase} ${activeTab === 'help' ? entryActive : entryIdle}`}
              onClick={() => openHelp()}
            >
              <span>{label('Help', 'Hilfe')}</span>
              <kbd className="rounded border border-slate-700 px-1.5 text-[10px] text-slate-400">F1</kbd>
            </button>
            <button
              type="button"
              data-section="support"
              className={`${entryBase} ${activeTab === 'support' ? 'bg-amber-500/15 text-amber-200' : entryIdle}`}
              onClick={() => setActiveTab('support')}
            >
              {label('About & feedback', 'Über & Feedback')}
            </button>
            <div
              className="mt-3 flex items-center justify-between gap-2 px-1"
              title={t(systemLanguage === 'de' ? 'app.language.system.de' : 'app.language.system')}
            >
              <span className="text-xs text-slate-400">{t('app.language')}</span>
              <div role="radiogroup" aria-label={t('app.language')} className="flex gap-1">
                {(['de', 'en'] as const).map((code) => (
                  <button
                    key={code}
                    type="button"
                    role="radio"
                    aria-checked={appLanguage === code}
                    className={`rounded px-2 py-0.5 text-xs ${appLanguage === code ? 'bg-cyan-600 text-white' : 'bg-slate-800 text-slate-300'}`}
                    onClick={() => void setLanguage(code)}
                  >
                    {code.toUpperCase()}
                  </button>
                ))}
              </div>
            </div>
          </div>
        </aside>

        <main data-help-boundary="" data-active-section={activeTab} className="min-w-0 flex-1 overflow-y-auto p-6">
          {textStyleSections.includes(activeTab) && (
            <nav translate="no" aria-label={label('Text & style', 'Text & Stil')} className="mb-5 flex flex-wrap gap-1 border-b border-slate-800 pb-3">
              {settingsSections
                .filter((s) => textStyleSections.includes(s.id))
                .map((s) => (
                  <button
                    key={s.id}
                    type="button"
                    data-section={s.id}
                    aria-current={s.id === activeTab ? 'page' : undefined}
                    className={`rounded-md px-3 py-1 text-sm ${s.id === activeTab ? entryActive : entryIdle}`}
                    onClick={() => setActiveTab(s.id)}
                  >
                    {label(s.en, s.de)}
                  </button>
                ))}
            </nav>
          )}
          <div key={activeTab} data-section-page={activeTab}>
            <Page settings={settings} />
          </div>
        </main>
      </div>
    </HelpContext.Provider>
  );
}

// Placeholder settings page: the window's heading and the interface-language switch.
import { useI18n } from '../shell/i18n';

export function SettingsWindow() {
  const { language, systemLanguage, setLanguage, t } = useI18n();
  return (
    <div className="flex h-full w-full flex-col gap-4 bg-slate-950 p-6 text-slate-100" data-page="settings">
      <h1 translate="no" className="text-lg font-semibold">
        {t('settings')}
      </h1>
      <div
        translate="no"
        className="flex items-center gap-2"
        title={t(systemLanguage === 'de' ? 'app.language.system.de' : 'app.language.system')}
      >
        <span>{t('app.language')}</span>
        <div role="radiogroup" aria-label={t('app.language')} className="flex gap-1">
          {(['de', 'en'] as const).map((code) => (
            <button
              key={code}
              type="button"
              role="radio"
              aria-checked={language === code}
              className={`rounded px-2 py-1 ${language === code ? 'bg-cyan-600' : 'bg-slate-800'}`}
              onClick={() => void setLanguage(code)}
            >
              {code.toUpperCase()}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

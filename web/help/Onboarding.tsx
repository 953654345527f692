// The five-step introduction shown over the settings window to a new user: welcome, a Groq key
// checked before it is stored, a microphone check, two practice dictations into its own text field,
// and the end. Finishing or skipping stores "has-completed-onboarding".
import { useEffect, useMemo, useRef, type ReactNode } from 'react';
import { getProvider } from '../ai/providers';
import { groqKeyPage } from '../ai/serviceConfig';
import { chooseText } from '../shell/i18n';
import type { UiLanguage } from '../shell/translations';
import { CheckItem, KeyCap } from './onboarding/parts';
import { defaultOnboardingPorts, type OnboardingPorts } from './onboarding/ports';
import { stepCount, useOnboarding } from './onboarding/useOnboarding';

export { CheckItem, KeyCap };

export interface OnboardingProps {
  language: UiLanguage;
  hotkeyLabel: string;
  /** Called with the Groq key verified in this onboarding, or null when none was. */
  onFinish: (verifiedKey: string | null) => void;
  /** The services it works through; the page's own when not given. */
  ports?: OnboardingPorts;
}

const primary =
  'rounded-lg bg-cyan-500 px-4 py-2 text-sm font-semibold text-slate-950 transition-colors hover:bg-cyan-400 disabled:cursor-not-allowed disabled:bg-slate-700 disabled:text-slate-400';
const secondary = 'rounded-lg px-3 py-2 text-sm text-slate-300 transition-colors hover:bg-slate-800 hover:text-slate-100';

function Paragraph({ children }: { children?: ReactNode }) {
  return <p className="text-sm leading-relaxed text-slate-300">{children}</p>;
}

export function Onboarding({ language, hotkeyLabel, onFinish, ports: givenPorts }: OnboardingProps) {
  const ports = useMemo(() => givenPorts ?? defaultOnboardingPorts(), [givenPorts]);
  const o = useOnboarding(ports, onFinish);
  const t = (en: string, de: string) => chooseText(language === 'de' ? 'de' : 'en', en, de);
  const practiceField = useRef<HTMLTextAreaElement>(null);
  const key = <KeyCap>{hotkeyLabel}</KeyCap>;

  // The practice field has the focus while the step is shown, so the overlay types into it.
  useEffect(() => {
    if (o.step === 3) practiceField.current?.focus();
  }, [o.step]);

  const titles = [
    t('Welcome to Sottovox', 'Willkommen bei Sottovox'),
    t('Connect your AI', 'Verbinde deine KI'),
    t('Quick microphone check', 'Kurzer Mikrofontest'),
    t('Try it out', 'Probier es aus'),
    t("You're all set!", 'Alles bereit!'),
  ];
  const alreadySaved = o.storedKey !== '' && o.keyCheck === 'ok' && o.verifiedKey === null;

  return (
    <div
      translate="no"
      role="dialog"
      aria-modal="true"
      aria-labelledby="onboarding-title"
      data-onboarding=""
      data-step={o.step}
      className="fixed inset-0 z-50 flex items-center justify-center bg-slate-950/70 p-6 backdrop-blur-sm"
    >
      <div className="flex max-h-full w-full max-w-xl flex-col overflow-y-auto rounded-2xl border border-slate-700 bg-slate-900 shadow-2xl">
        <header className="flex items-center justify-between gap-4 px-6 pt-5">
          <div className="flex items-center gap-1.5">
            {Array.from({ length: stepCount }, (_, i) => (
              <span
                key={i}
                role="img"
                data-step-dot={i < o.step ? 'done' : i === o.step ? 'current' : 'later'}
                aria-label={t(`Step ${i + 1} of ${stepCount}`, `Schritt ${i + 1} von ${stepCount}`)}
                className={`h-2 rounded-full transition-all ${
                  i === o.step ? 'w-6 bg-cyan-400' : i < o.step ? 'w-2 bg-cyan-800' : 'w-2 bg-slate-700'
                }`}
              />
            ))}
          </div>
          {o.step <= 3 && (
            <button type="button" data-skip="" onClick={() => void o.finish()} className="text-sm text-slate-400 hover:text-slate-200">
              {t('Skip', 'Überspringen')}
            </button>
          )}
        </header>

        <div className="flex flex-col gap-4 px-6 py-5">
          <h2 id="onboarding-title" className="text-2xl font-semibold text-slate-50">
            {titles[o.step]}
          </h2>

          {o.step === 0 && (
            <>
              <Paragraph>
                {t(
                  'Talk instead of typing, in any app. Sottovox listens, cleans up your words and types them wherever your cursor is.',
                  'Sprich statt zu tippen, in jedem Programm. Sottovox hört zu, formuliert sauber und tippt den Text dort ein, wo dein Cursor steht.',
                )}
              </Paragraph>
              <div className="grid grid-cols-2 gap-3">
                <div className="flex flex-col gap-2 rounded-xl border border-slate-700 bg-slate-800/50 p-4" data-mode-card="hold">
                  <div className="flex items-center gap-2 text-sm text-slate-300">
                    {key} <span>{t('hold', 'halten')}</span>
                  </div>
                  <div className="flex items-center gap-2">
                    <div className="h-1.5 flex-1 rounded-full bg-cyan-500/70" />
                    <span className="text-xs text-slate-400">{t('release', 'loslassen')}</span>
                  </div>
                  <div className="text-sm font-semibold text-slate-100">{t('Say something quick', 'Kurz etwas sagen')}</div>
                  <div className="text-xs text-slate-400">{t('Hold, talk, release. Done.', 'Gedrückt halten, sprechen, loslassen. Fertig.')}</div>
                </div>
                <div className="flex flex-col gap-2 rounded-xl border border-slate-700 bg-slate-800/50 p-4" data-mode-card="tap">
                  <div className="flex items-center gap-2 text-sm text-slate-300">
                    {key} <span>{t('tap', 'antippen')}</span>
                  </div>
                  <div className="flex h-1.5 items-center gap-1.5" aria-hidden="true">
                    <span className="h-1.5 w-1.5 rounded-full bg-cyan-400" />
                    <span className="h-1.5 w-1.5 rounded-full bg-cyan-400/70" />
                    <span className="h-1.5 w-1.5 rounded-full bg-cyan-400/40" />
                  </div>
                  <div className="text-sm font-semibold text-slate-100">{t('Talk at length', 'Lange frei reden')}</div>
                  <div className="text-xs text-slate-400">{t('Tap, talk for minutes, press again.', 'Antippen, minutenlang sprechen, nochmal drücken.')}</div>
                </div>
              </div>
              <p className="text-xs text-slate-500">{t('Setup takes about two minutes.', 'Einrichtung dauert etwa zwei Minuten.')}</p>
            </>
          )}

          {o.step === 1 && (
            <>
              <Paragraph>
                {t(
                  'Sottovox uses your own free Groq key: no subscription, and your audio goes straight there with no server in between.',
                  'Sottovox nutzt deinen eigenen, kostenlosen Groq-Schlüssel: kein Abo, und dein Audio geht direkt dorthin, ohne Zwischenserver.',
                )}
              </Paragraph>
              {alreadySaved ? (
                <CheckItem done>{t('A key is already saved. You can continue.', 'Ein Schlüssel ist bereits gespeichert. Du kannst direkt weiter.')}</CheckItem>
              ) : (
                <ol className="flex flex-col gap-4">
                  <li className="flex gap-3">
                    <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-slate-800 text-xs font-semibold text-cyan-300">1</span>
                    <div className="flex flex-col gap-1 text-sm">
                      <span className="font-medium text-slate-100">{t('Create a free key', 'Kostenlosen Schlüssel erstellen')}</span>
                      <button
                        type="button"
                        data-key-page=""
                        onClick={() => void ports.openUrl(groqKeyPage)}
                        className="self-start text-cyan-300 hover:text-cyan-200 hover:underline"
                      >
                        {groqKeyPage.replace(/^https?:\/\//, '')} ↗
                      </button>
                      <span className="text-xs text-slate-400">
                        {t('Sign in → “Create API Key” → copy', 'Anmelden → „Create API Key“ → kopieren')}
                      </span>
                    </div>
                  </li>
                  <li className="flex gap-3">
                    <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-slate-800 text-xs font-semibold text-cyan-300">2</span>
                    <div className="flex min-w-0 flex-1 flex-col gap-2 text-sm">
                      <span className="font-medium text-slate-100">{t('Paste it here', 'Hier einfügen')}</span>
                      <div className="flex gap-2">
                        <input
                          type="password"
                          autoComplete="off"
                          spellCheck={false}
                          aria-label={t('Groq API key', 'Groq-API-Schlüssel')}
                          placeholder={getProvider('groq').keyPlaceholder}
                          value={o.keyField}
                          onChange={(e) => o.setKeyField(e.target.value)}
                          onKeyDown={(e) => {
                            if (e.key === 'Enter') void o.verifyKey();
                          }}
                          className="min-w-0 flex-1 rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 font-mono text-sm text-slate-100 placeholder:text-slate-600 focus:border-cyan-500 focus:outline-none"
                        />
                        <button
                          type="button"
                          data-verify=""
                          disabled={o.keyField.trim() === '' || o.keyCheck === 'checking'}
                          onClick={() => void o.verifyKey()}
                          className={primary}
                        >
                          {o.keyCheck === 'checking' ? t('Checking …', 'Prüfe …') : t('Verify', 'Prüfen')}
                        </button>
                      </div>
                      {o.verifiedKey !== null && (
                        <p data-key-result="ok" className="text-sm text-emerald-400">
                          ✓ {t('Key works and is saved.', 'Schlüssel funktioniert und ist gespeichert.')}
                        </p>
                      )}
                      {o.keyCheck === 'error' && (
                        <p data-key-result="error" role="alert" className="text-sm text-red-300">
                          {t(
                            "This key doesn't work. Please check it was copied completely.",
                            'Dieser Schlüssel funktioniert nicht. Bitte prüfe, ob er vollständig kopiert ist.',
                          )}
                        </p>
                      )}
                    </div>
                  </li>
                </ol>
              )}
              <p className="text-xs text-slate-500">
                {t(
                  'Other providers (OpenAI, Anthropic, Gemini …) can be chosen later under AI provider.',
                  'Andere Anbieter (OpenAI, Anthropic, Gemini …) kannst du später unter KI-Anbieter wählen.',
                )}
              </p>
            </>
          )}

          {o.step === 2 && (
            <>
              <Paragraph>{t('Start the test and say something. The bar should move.', 'Starte den Test und sag etwas. Der Balken sollte sich bewegen.')}</Paragraph>
              <div className="h-3 w-full overflow-hidden rounded-full bg-slate-800" data-level-bar="">
                <div
                  data-level={Math.round(o.level * 100)}
                  className="h-full rounded-full bg-gradient-to-r from-cyan-500 to-emerald-400 transition-[width] duration-75"
                  style={{ width: `${Math.round(o.level * 100)}%` }}
                />
              </div>
              <div data-mic-test={o.micTest}>
                {o.micTest === 'idle' && (
                  <button type="button" data-test-microphone="" onClick={() => void o.startMicTest()} className={primary}>
                    {t('Test microphone', 'Mikrofon testen')}
                  </button>
                )}
                {o.micTest === 'listening' && <p className="text-sm text-slate-300">{t('Listening … say something.', 'Ich höre zu … sag etwas.')}</p>}
                {o.micTest === 'heard' && (
                  <p className="text-sm font-medium text-emerald-400">✓ {t('Perfect, we can hear you.', 'Perfekt, wir hören dich.')}</p>
                )}
                {o.micTest === 'error' && (
                  <p role="alert" className="text-sm text-red-300">
                    {t(
                      'No microphone access. Check that a microphone is connected and that it is chosen and not muted as the input device in your desktop’s sound settings.',
                      'Kein Zugriff aufs Mikrofon. Prüfe, ob ein Mikrofon angeschlossen ist und in den Toneinstellungen deines Desktops als Eingabegerät gewählt und nicht stummgeschaltet ist.',
                    )}
                  </p>
                )}
              </div>
            </>
          )}

          {o.step === 3 && (
            <>
              <Paragraph>
                {t(
                  'The text field below is active. Your text lands right in it, just like it will in any other app.',
                  'Das Textfeld unten ist aktiv. Dein Text landet direkt darin, genau wie später in jedem anderen Programm.',
                )}
              </Paragraph>
              {!o.connected && (
                <p role="alert" className="rounded-lg border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-200">
                  {t(
                    'Without an API key nothing can be transcribed. Go back one step or skip practice.',
                    'Ohne API-Schlüssel kann nichts erkannt werden. Geh einen Schritt zurück oder überspring das Üben.',
                  )}
                </p>
              )}
              <div data-practice="hold">
                <CheckItem done={o.holdPractised}>
                  <span className="font-semibold">{t('Hold:', 'Halten:')}</span>{' '}
                  {t('Hold ', 'Halte ')}
                  {key}
                  {t(', say “Hello, this is a test” and release.', ', sag „Hallo, das ist ein Test“ und lass los.')}
                </CheckItem>
              </div>
              <div data-practice="tap">
                <CheckItem done={o.tapPractised}>
                  <span className="font-semibold">{t('Tap:', 'Antippen:')}</span>{' '}
                  {t('Tap ', 'Tippe ')}
                  {key}
                  {t(', say a few sentences, press ', ' kurz an, sprich ein paar Sätze, drück ')}
                  {key}
                  {t(' again.', ' nochmal.')}
                  {o.handsFree && (
                    <span data-hands-free="" className="mt-1 block text-cyan-300">
                      ●{' '}
                      {t(
                        'Hands-free running … press the key again when done. Esc discards.',
                        'Freihand läuft … drück die Taste nochmal, wenn du fertig bist. Esc verwirft.',
                      )}
                    </span>
                  )}
                </CheckItem>
              </div>
              <textarea
                ref={practiceField}
                rows={4}
                data-practice-field=""
                placeholder={t('Your text appears here …', 'Hier erscheint dein Text …')}
                className="w-full resize-none rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 placeholder:text-slate-600 focus:border-cyan-500 focus:outline-none"
              />
            </>
          )}

          {o.step === 4 && (
            <>
              <Paragraph>
                {t(
                  'Sottovox now runs in the background. Open this window any time from the tray icon.',
                  'Sottovox läuft jetzt im Hintergrund. Dieses Fenster öffnest du jederzeit über das Symbol in der Taskleiste.',
                )}
              </Paragraph>
              <div className="grid grid-cols-3 gap-3">
                {[
                  ['✨', t('Text & style', 'Text & Stil'), t('Grammar, emojis, lists', 'Grammatik, Emojis, Listen')],
                  ['⚡', t('Snippets', 'Snippets'), t('Phrase → long text', 'Stichwort → langer Text')],
                  ['📖', t('Dictionary', 'Wörterbuch'), t('Spell names right', 'Namen richtig schreiben')],
                ].map(([symbol, name, line]) => (
                  <div key={symbol} className="flex flex-col gap-1 rounded-xl border border-slate-700 bg-slate-800/50 p-3">
                    <span className="text-xl" aria-hidden="true">
                      {symbol}
                    </span>
                    <span className="text-sm font-semibold text-slate-100">{name}</span>
                    <span className="text-xs text-slate-400">{line}</span>
                  </div>
                ))}
              </div>
              <div className="flex items-center gap-2 text-sm text-slate-300">
                <span className="flex h-5 w-5 shrink-0 items-center justify-center rounded-full border border-slate-500 text-xs font-semibold text-slate-300">?</span>
                <span>
                  {t(
                    'Questions? Click a ? next to a setting, open “Help” or press F1.',
                    'Fragen? Klick auf ein ? neben einer Einstellung, öffne „Hilfe“ oder drück F1.',
                  )}
                </span>
              </div>
            </>
          )}
        </div>

        <footer className="flex items-center justify-between gap-3 border-t border-slate-800 px-6 py-4">
          <button
            type="button"
            data-back=""
            disabled={o.step === 0}
            aria-hidden={o.step === 0 ? true : undefined}
            onClick={() => o.goTo(o.step - 1)}
            className={`${secondary} ${o.step === 0 ? 'invisible' : ''}`}
          >
            ← {t('Back', 'Zurück')}
          </button>
          <div className="flex items-center gap-2">
            {o.step === 1 && !o.connected && (
              <button type="button" data-later="" onClick={() => o.goTo(2)} className={secondary}>
                {t('Later', 'Später')}
              </button>
            )}
            {o.step === 3 && !(o.holdPractised && o.tapPractised) && (
              <button type="button" data-practice-later="" onClick={() => o.goTo(4)} className={secondary}>
                {t('Practice later', 'Später üben')}
              </button>
            )}
            {o.step <= 3 ? (
              <button type="button" data-next="" disabled={!o.mayGoOn} onClick={() => o.goTo(o.step + 1)} className={primary}>
                {o.step === 0 ? t('Get started', 'Los geht’s') : t('Next', 'Weiter')} →
              </button>
            ) : (
              <button type="button" data-done="" onClick={() => void o.finish()} className={primary}>
                {t('Done, start talking', 'Fertig, los sprechen')}
              </button>
            )}
          </div>
        </footer>
      </div>
    </div>
  );
}

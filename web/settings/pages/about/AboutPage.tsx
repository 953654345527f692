// About & Support: updates and release notes, the diagnostics log, the product with a voluntary
// support card, the feedback form with its mail fallback, fun facts and the version.
import { HelpHint } from '../../../help/HelpHint';
import type { SettingsUpdater } from '../../../help/settingsExtras';
import { UpdatesCard } from '../../../help/UpdatesCard';
import { WhatsNew } from '../../../help/WhatsNew';
import type { ChooseText } from '../../../shell/i18n';
import { opener } from '../../../shell/services';
import type { UiLanguage } from '../../../shell/translations';
import type { FeedbackStatus } from '../../state/values';
import { DiagnosticsCard } from '../history/DiagnosticsCard';
import { buttonClass, Card, CardTitle, inputClass, PageHeading } from '../textStyle/ui';
import { aboutConfig } from './config';
import { feedbackCategories } from './feedback';
import { SupportCard } from './SupportCard';

export interface AboutPageProps {
  appLanguage: UiLanguage;
  label: ChooseText;
  appVersion: string;
  updater: SettingsUpdater | null;
  feedbackCategory: string;
  setFeedbackCategory: (category: string) => void;
  feedbackMessage: string;
  setFeedbackMessage: (message: string) => void;
  feedbackContact: string;
  setFeedbackContact: (contact: string) => void;
  attachDiagnostics: boolean;
  setAttachDiagnostics: (attach: boolean) => void;
  isSubmittingFeedback: boolean;
  feedbackStatus: FeedbackStatus;
  submitFeedback: () => Promise<void>;
  openFeedbackMail: () => Promise<void>;
}

const funFacts: ReadonlyArray<readonly [string, string, string]> = [
  ['🐛', 'Every feature you see started as a bug that accidentally looked cool.', 'Jede Funktion, die du siehst, war mal ein Fehler, der zufällig cool aussah.'],
  [
    '🌙',
    'Most of this app was written between 11pm and 3am. The developer has seen things. Mostly error messages.',
    'Der Großteil dieser App entstand zwischen 23 und 3 Uhr. Der Entwickler hat Dinge gesehen. Vor allem Fehlermeldungen.',
  ],
  [
    '🎨',
    'The glowing cyan color was changed exactly 14 times before settling on this shade. It was worth it.',
    'Das leuchtende Cyan wurde genau 14-mal geändert, bis es dieser Ton wurde. Es hat sich gelohnt.',
  ],
  ['🫠', 'The developer mostly runs on high hopes and low latency.', 'Der Entwickler läuft hauptsächlich mit großen Hoffnungen und kleiner Latenz.'],
];

/** Opens a mail address with the URL opener; a new browser window when the opener fails. */
function openMail(address: string) {
  const link = `mailto:${address}`;
  opener.openUrl(link).catch(() => {
    window.open(link, '_blank');
  });
}

function FeedbackStatusLine({ status, label, openFeedbackMail }: { status: FeedbackStatus; label: ChooseText; openFeedbackMail: () => Promise<void> }) {
  if (status === 'success') {
    return (
      <p role="status" translate="no" data-feedback-status="success" className="text-sm text-emerald-300">
        {label('Thank you! Your feedback has been sent. 💙', 'Danke! Dein Feedback ist angekommen. 💙')}
      </p>
    );
  }
  if (status === 'rate-limited') {
    return (
      <p role="alert" translate="no" data-feedback-status="rate-limited" className="text-sm text-amber-300">
        {label(
          'That was a lot of feedback in a short time. Please try again in a minute.',
          'Das war viel Feedback in kurzer Zeit. Bitte versuch es in einer Minute noch einmal.',
        )}
      </p>
    );
  }
  if (status === 'failed') {
    return (
      <p role="alert" translate="no" data-feedback-status="failed" className="text-sm text-red-300">
        {label('Could not reach the server (offline?). ', 'Server nicht erreichbar (offline?). ')}
        <button type="button" data-feedback-mail="" className="underline hover:text-red-200" onClick={() => void openFeedbackMail()}>
          {label('Send with your mail app instead', 'Stattdessen mit der E-Mail-App senden')}
        </button>
      </p>
    );
  }
  return null;
}

export function AboutPage(props: AboutPageProps) {
  const { appLanguage, label, appVersion } = props;
  const blank = props.feedbackMessage.trim() === '';
  return (
    <div className="flex max-w-3xl flex-col gap-5" data-page-section="support">
      <PageHeading>About & Support</PageHeading>

      <UpdatesCard lang={appLanguage} updater={props.updater} currentVersion={appVersion} />
      <WhatsNew lang={appLanguage} currentVersion={appVersion} />

      <DiagnosticsCard language={appLanguage} />

      <Card data-card="about" translate="no">
        <div className="flex items-start gap-4">
          <span aria-hidden="true" className="text-4xl">
            🎙️
          </span>
          <div>
            <h3 className="text-lg font-semibold text-slate-100">Sottovox</h3>
            <p className="text-sm italic text-cyan-300">{label('“Say what you mean, the AI types.”', '„Sag, was du meinst, die KI tippt.“')}</p>
            <p className="mt-2 text-sm text-slate-300">
              {label(
                "Sottovox is a personal productivity tool that makes voice-to-text feel natural and powerful. It's a one-person project, built with an obsession for clean UI and fast workflows.",
                'Sottovox ist ein persönliches Produktivitätswerkzeug, das Sprache-zu-Text natürlich und mächtig macht. Ein Ein-Personen-Projekt, gebaut mit einer Schwäche für klare Oberflächen und schnelle Abläufe.',
              )}
            </p>
          </div>
        </div>
        <SupportCard language={appLanguage} />
      </Card>

      <Card data-card="feedback">
        <div className="flex flex-wrap items-center gap-3">
          <CardTitle>
            <span aria-hidden="true">💡</span>
            <span>Bugs & Feedback</span>
          </CardTitle>
          <a
            href={`mailto:${aboutConfig.contactAddress}`}
            translate="no"
            data-contact-mail=""
            className="ml-auto text-sm text-cyan-300 hover:underline"
            onClick={(event) => {
              event.preventDefault();
              openMail(aboutConfig.contactAddress);
            }}
          >
            {aboutConfig.contactAddress} ✉️
          </a>
        </div>
        <p translate="no" className="mt-1 text-sm text-slate-400">
          {label(
            'Found a bug or have an idea? Send an email or write it directly below.',
            'Fehler gefunden oder eine Idee? Schreib eine E-Mail oder direkt hier unten.',
          )}
        </p>
        <div className="mt-3 flex gap-2" role="group">
          {feedbackCategories.map((category) => {
            const chosen = props.feedbackCategory === category;
            return (
              <button
                key={category}
                type="button"
                data-category={category}
                aria-pressed={chosen}
                className={`rounded-md border px-3 py-1.5 text-sm ${
                  chosen ? 'border-cyan-500 bg-cyan-500/15 text-cyan-200' : 'border-slate-700 text-slate-300 hover:bg-slate-800'
                }`}
                onClick={() => props.setFeedbackCategory(category)}
              >
                {category}
              </button>
            );
          })}
        </div>
        <textarea
          data-feedback-message=""
          rows={5}
          className={`${inputClass} mt-3 resize-y`}
          placeholder="Describe your bug or suggestion..."
          value={props.feedbackMessage}
          onChange={(event) => props.setFeedbackMessage(event.target.value)}
        />
        <div className="mt-2 flex items-center gap-2">
          <label className="flex items-center gap-2 text-sm text-slate-300">
            <input
              type="checkbox"
              data-attach-diagnostics=""
              className="h-4 w-4 accent-cyan-500"
              checked={props.attachDiagnostics}
              onChange={(event) => props.setAttachDiagnostics(event.target.checked)}
            />
            <span translate="no">
              {label('Attach the latest error messages (no texts, audio or keys)', 'Letzte Fehlermeldungen anhängen (ohne Texte, Audio oder Schlüssel)')}
            </span>
          </label>
          <HelpHint topic="diagnostics" />
        </div>
        <div className="mt-3 flex items-center gap-2">
          <input
            type="email"
            data-feedback-contact=""
            className={inputClass}
            translate="no"
            placeholder={label('Your email for a reply (optional)', 'Deine E-Mail für eine Antwort (optional)')}
            value={props.feedbackContact}
            onChange={(event) => props.setFeedbackContact(event.target.value)}
          />
          <button
            type="button"
            translate="no"
            data-feedback-send=""
            className={`${buttonClass} shrink-0`}
            disabled={props.isSubmittingFeedback || blank}
            onClick={() => void props.submitFeedback()}
          >
            {props.isSubmittingFeedback ? label('Sending…', 'Wird gesendet …') : label('Send', 'Senden')}
          </button>
        </div>
        <div className="mt-3" aria-live="polite">
          <FeedbackStatusLine status={props.feedbackStatus} label={label} openFeedbackMail={props.openFeedbackMail} />
        </div>
      </Card>

      <Card data-card="fun-facts" translate="no">
        <CardTitle>{label('Fun facts', 'Fun Facts')} 🎲</CardTitle>
        <ul className="mt-3 flex flex-col gap-2">
          {funFacts.map(([icon, en, de]) => (
            <li key={icon} className="flex gap-3 text-sm text-slate-300">
              <span aria-hidden="true">{icon}</span>
              <span>{label(en, de)}</span>
            </li>
          ))}
        </ul>
      </Card>

      <p translate="no" data-app-version="" className="pb-2 text-center text-xs text-slate-500">
        v{appVersion}
      </p>
    </div>
  );
}

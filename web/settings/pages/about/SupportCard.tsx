// A voluntary coffee for the developer: fixed amounts, an amount of the user's choice, or the
// payment service's page to choose there. Nothing is charged here.
import { useState, type FormEvent } from 'react';
import { opener } from '../../../shell/services';
import { chooseText, type UiLanguage } from '../../../shell/translations';
import { aboutConfig } from './config';
import { supportAmount, supportLink } from './feedback';

const fixedAmounts = [3, 5, 10] as const;

const amountButton =
  'rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-1.5 text-sm font-medium text-amber-200 hover:bg-amber-500/20 disabled:cursor-not-allowed disabled:opacity-50';

export function SupportCard({ language, openUrl = (url: string) => opener.openUrl(url) }: { language: UiLanguage; openUrl?: (url: string) => Promise<void> }) {
  const label = (en: string, de: string) => chooseText(language, en, de);
  const [amountText, setAmountText] = useState('');
  const amount = supportAmount(amountText);
  const service = aboutConfig.paymentService;
  // A failure to open the support page is not reported.
  const open = (value?: number) => void openUrl(supportLink(aboutConfig.supportPage, value)).catch(() => undefined);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (amount !== null) open(amount);
  };

  return (
    <div data-support-card="" translate="no" className="mt-4 rounded-lg border border-amber-500/20 bg-amber-500/5 p-4">
      <p className="text-sm text-slate-200">☕ {label('Support with a coffee: choose an amount', 'Mit einem Kaffee unterstützen: Betrag wählen')}</p>
      <div className="mt-3 flex flex-wrap items-center gap-2">
        {fixedAmounts.map((value) => (
          <button key={value} type="button" data-amount={value} className={amountButton} onClick={() => open(value)}>
            {value} €
          </button>
        ))}
        <form className="flex items-center gap-1" onSubmit={submit}>
          <input
            type="text"
            inputMode="decimal"
            value={amountText}
            placeholder={label('Other', 'Anderer')}
            aria-label={label('Other amount in euros', 'Anderer Betrag in Euro')}
            className="w-24 rounded-md border border-slate-700 bg-slate-950 px-2 py-1.5 text-sm text-slate-100 placeholder:text-slate-500 focus:border-amber-400 focus:outline-none"
            onChange={(event) => setAmountText(event.target.value)}
          />
          <button type="submit" data-amount-submit="" className={amountButton} disabled={amount === null}>
            € ↗
          </button>
        </form>
        <button type="button" data-support-service="" className="rounded-md px-2 py-1.5 text-sm text-amber-200 underline hover:text-amber-100" onClick={() => open()}>
          {service} ↗
        </button>
      </div>
      <p className="mt-3 text-xs text-slate-400">
        {label(
          `Each button opens the page of ${service}; nothing is charged until you confirm there. Support is voluntary and changes nothing in the program.`,
          `Jeder Knopf öffnet die Seite von ${service}; abgebucht wird erst, wenn du dort bestätigst. Die Unterstützung ist freiwillig und ändert nichts am Programm.`,
        )}
      </p>
    </div>
  );
}

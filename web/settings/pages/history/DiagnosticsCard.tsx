// The diagnostics log on the About page: how many failures were recorded, the lines to read, copy
// and clear. Lines hold providers' own error texts, so they are never translated.
import { useCallback, useEffect, useRef, useState } from 'react';
import { HelpHint } from '../../../help/HelpHint';
import {
  clearDiagnostics as clearLog,
  formatDiagnostics,
  readDiagnostics as readLog,
  type DiagnosticEntry,
} from '../../../shell/diagnostics';
import { clipboard } from '../../../shell/services';
import { chooseText, type UiLanguage } from '../../../shell/translations';
import { Card, CardTitle, Hint, quietButtonClass } from '../textStyle/ui';

export interface DiagnosticsPorts {
  readDiagnostics: () => Promise<DiagnosticEntry[]>;
  clearDiagnostics: () => Promise<void>;
  writeClipboard: (text: string) => Promise<void>;
}

const pagePorts: DiagnosticsPorts = {
  readDiagnostics: readLog,
  clearDiagnostics: clearLog,
  writeClipboard: (text) => clipboard.writeText(text),
};

/** The copy holds at most this many lines, oldest first. */
export const diagnosticsCopyLines = 200;
const copiedMs = 2000;

/** An entry's time in local time: day, month, hour, minute and second, two digits each. */
export function diagnosticTime(at: string, language: UiLanguage): string {
  const time = new Date(at);
  if (Number.isNaN(time.getTime())) return at;
  return time.toLocaleString(chooseText(language, 'en-GB', 'de-DE'), {
    day: '2-digit',
    month: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  });
}

/** One shown line: time, area with provider, status, then the message. */
export function diagnosticLine(entry: DiagnosticEntry, language: UiLanguage): string {
  let line = `${diagnosticTime(entry.at, language)} ${entry.area}`;
  if (entry.provider) line += `/${entry.provider}`;
  if (entry.status !== undefined && entry.status !== null) line += ` ${entry.status}`;
  return `${line}: ${entry.message}`;
}

export function DiagnosticsCard({ language, ports = pagePorts }: { language: UiLanguage; ports?: DiagnosticsPorts }) {
  const label = (en: string, de: string) => chooseText(language, en, de);
  const [entries, setEntries] = useState<DiagnosticEntry[]>([]);
  const [shown, setShown] = useState(false);
  const [copied, setCopied] = useState(false);
  const mounted = useRef(true);
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>();

  const read = useCallback(async () => {
    const list = await ports.readDiagnostics();
    if (mounted.current) setEntries(list);
  }, [ports]);

  useEffect(() => {
    mounted.current = true;
    void read();
    return () => {
      mounted.current = false;
      clearTimeout(copiedTimer.current);
    };
  }, [read]);

  const copy = async () => {
    try {
      await ports.writeClipboard(formatDiagnostics(entries, diagnosticsCopyLines));
    } catch {
      return;
    }
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => mounted.current && setCopied(false), copiedMs);
  };

  const clear = async () => {
    await ports.clearDiagnostics();
    await read();
  };

  const none = entries.length === 0;
  return (
    <Card data-card="diagnostics" data-help-topic="diagnostics" translate="no">
      <div className="flex flex-wrap items-center gap-3">
        <CardTitle>
          <span>{label('Diagnostics', 'Diagnose')}</span>
          <HelpHint topic="diagnostics" />
        </CardTitle>
        <span className="text-sm text-slate-400" data-diagnostics-count="">
          {none ? label('no errors recorded', 'keine Fehler aufgezeichnet') : label(`${entries.length} entries`, `${entries.length} Einträge`)}
        </span>
        <div className="ml-auto flex gap-2">
          <button
            type="button"
            className={quietButtonClass}
            aria-expanded={shown}
            onClick={() => {
              setShown(!shown);
              void read();
            }}
          >
            {shown ? label('Hide', 'Ausblenden') : label('Show', 'Anzeigen')}
          </button>
          <button type="button" className={quietButtonClass} disabled={none} onClick={() => void copy()}>
            {copied ? label('Copied', 'Kopiert') : label('Copy', 'Kopieren')}
          </button>
          <button type="button" className={quietButtonClass} disabled={none} onClick={() => void clear()}>
            {label('Clear', 'Leeren')}
          </button>
        </div>
      </div>
      <Hint className="mt-2">
        {label(
          "Errors with the provider's own message, stored only on this PC. Contains no dictated text, audio or keys.",
          'Fehler mit der genauen Meldung des Anbieters, nur auf diesem PC gespeichert. Enthält keinen diktierten Text, kein Audio und keine Schlüssel.',
        )}
      </Hint>
      {shown && (
        <div
          data-diagnostics-lines=""
          className="mt-3 max-h-64 overflow-auto rounded-md border border-slate-800 bg-slate-950 p-3 font-mono text-xs leading-relaxed text-slate-300"
        >
          {none ? (
            <p>{label('Nothing yet.', 'Noch nichts.')}</p>
          ) : (
            [...entries].reverse().map((entry, i) => (
              <p key={`${entries.length - i}`} className="whitespace-pre-wrap break-words">
                {diagnosticLine(entry, language)}
              </p>
            ))
          )}
        </div>
      )}
    </Card>
  );
}

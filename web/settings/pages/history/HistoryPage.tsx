// The history of dictations with playback, copy and delete, and the two privacy choices: how many
// entries to keep and how long their recordings stay.
import { HelpHint } from '../../../help/HelpHint';
import { clipboard } from '../../../shell/services';
import type { ChooseText } from '../../../shell/i18n';
import type { UiLanguage } from '../../../shell/translations';
import type { HistoryLimit } from '../../state/values';
import { Card, CardTitle, Hint, PageHeading, quietButtonClass, selectClass } from '../textStyle/ui';
import { KeepAudioSelect } from './KeepAudioSelect';
import { PlaybackVisualizer } from './PlaybackVisualizer';
import { hasRecording, type StoredHistoryEntry } from './recordings';

/** The limit choices in the order shown; their texts are translated by the page translator. */
export const historyLimitOptions: ReadonlyArray<readonly [HistoryLimit, string]> = [
  [0, 'Off (Do not save history)'],
  [100, '100 items'],
  [1000, '1,000 items'],
  [10000, '10,000 items'],
  [-1, 'Unlimited (available disk space)'],
];

export interface HistoryPageProps {
  appLanguage: UiLanguage;
  label: ChooseText;
  history: StoredHistoryEntry[];
  historyLimit: HistoryLimit;
  hoveredIndex: number | null;
  setHoveredIndex: (index: number | null) => void;
  playingIndex: number | null;
  playingAudio: HTMLAudioElement | null;
  visualizerStyle: string;
  handleClearHistory: () => Promise<void>;
  handleHistoryLimitChange: (limit: number) => Promise<void>;
  playEntry: (entry: StoredHistoryEntry, index: number) => Promise<void>;
  handleRemoveHistoryEntry: (timestamp: number) => Promise<void>;
}

const textOf = (value: unknown, fallback: unknown): string =>
  typeof value === 'string' ? value : typeof fallback === 'string' ? fallback : '';

/** The final text and the raw transcript of an entry; either falls back to `text`. */
export function entryTexts(entry: StoredHistoryEntry): { final: string; raw: string; hasRaw: boolean } {
  const final = textOf(entry.finalText, entry.text);
  const raw = textOf(entry.rawText, entry.text);
  return { final, raw, hasRaw: typeof entry.rawText === 'string' && entry.rawText !== final };
}

function entryTime(timestamp: unknown): string {
  const time = new Date(typeof timestamp === 'number' ? timestamp : NaN);
  return Number.isNaN(time.getTime()) ? '' : time.toLocaleString();
}

const iconButton =
  'flex h-7 min-w-7 items-center justify-center rounded px-2 text-sm text-slate-400 hover:bg-slate-800 hover:text-slate-100';

function HistoryRow(props: HistoryPageProps & { entry: StoredHistoryEntry; index: number }) {
  const { entry, index, label } = props;
  const hovered = props.hoveredIndex === index;
  const playing = props.playingIndex === index;
  const { final, raw, hasRaw } = entryTexts(entry);
  const visualizing = playing && props.playingAudio !== null;
  return (
    <li
      data-history-entry={String(entry.timestamp)}
      className="rounded-lg border border-slate-800 bg-slate-900/60 px-4 py-3 hover:border-slate-700"
      onMouseEnter={() => props.setHoveredIndex(index)}
      onMouseLeave={() => props.setHoveredIndex(null)}
    >
      <div className="flex items-center gap-2 text-xs">
        <span className="text-slate-500" translate="no">
          {entryTime(entry.timestamp)}
        </span>
        {hasRaw && (
          <span data-text-kind="" className={`rounded px-1.5 py-0.5 ${hovered ? 'bg-cyan-500/15 text-cyan-300' : 'bg-slate-800 text-slate-400'}`}>
            {hovered ? 'LLM Output' : 'Raw Transcript'}
          </span>
        )}
        <div className="ml-auto flex items-center gap-1">
          {hasRecording(entry) && (
            <button
              type="button"
              translate="no"
              data-play=""
              title={playing ? label('Stop', 'Stopp') : label('Play your original recording', 'Deine Originalaufnahme abspielen')}
              className={`${iconButton} ${playing ? 'text-cyan-300' : ''}`}
              onClick={() => void props.playEntry(entry, index)}
            >
              {playing ? '■' : '▶'}
            </button>
          )}
          <button type="button" data-copy="" title="Copy to clipboard" className={iconButton} onClick={() => void clipboard.writeText(final).catch(() => undefined)}>
            <span translate="no">{label('Copy', 'Kopieren')}</span>
          </button>
          <button
            type="button"
            data-delete=""
            title="Delete entry"
            className={`${iconButton} hover:bg-red-500/10 hover:text-red-300`}
            onClick={() => void props.handleRemoveHistoryEntry(entry.timestamp)}
          >
            ✕
          </button>
        </div>
      </div>
      <div className="relative mt-2" style={visualizing ? { minHeight: 56 } : undefined}>
        <p
          translate="no"
          data-history-text=""
          className={`whitespace-pre-wrap break-words text-sm ${hovered ? 'text-slate-100' : 'text-slate-400'} ${visualizing ? 'invisible' : ''}`}
        >
          {hovered ? final : raw}
        </p>
        {visualizing && props.playingAudio && <PlaybackVisualizer audio={props.playingAudio} style={props.visualizerStyle} />}
      </div>
    </li>
  );
}

export function HistoryPage(props: HistoryPageProps) {
  const { label, history } = props;
  return (
    <div className="flex max-w-3xl flex-col gap-5" data-page-section="history">
      <div className="flex items-center gap-3">
        <PageHeading>
          <span translate="no">{label('History & privacy', 'Verlauf & Datenschutz')}</span>
          <HelpHint topic="history" />
        </PageHeading>
        <button type="button" translate="no" data-clear-history="" className={`${quietButtonClass} ml-auto`} onClick={() => void props.handleClearHistory()}>
          {label('Clear all', 'Alle löschen')}
        </button>
      </div>

      <Card data-card="history-capacity">
        <CardTitle>
          <label htmlFor="history-limit">History Capacity</label>
        </CardTitle>
        <Hint className="mt-1">Choose how many raw dictations to keep in history.</Hint>
        <select
          id="history-limit"
          className={`${selectClass} mt-3 w-full`}
          value={String(props.historyLimit)}
          onChange={(event) => void props.handleHistoryLimitChange(Number(event.target.value))}
        >
          {historyLimitOptions.map(([value, text]) => (
            <option key={value} value={String(value)}>
              {text}
            </option>
          ))}
        </select>
      </Card>

      <KeepAudioSelect language={props.appLanguage} />

      {history.length === 0 ? (
        <p className="rounded-lg border border-dashed border-slate-800 p-6 text-center text-sm text-slate-500">
          No dictations recorded yet. Start holding your hotkey to talk!
        </p>
      ) : (
        <ul className="flex flex-col gap-2" data-history-list="">
          {history.map((entry, index) => (
            <HistoryRow key={`${entry.timestamp}-${index}`} {...props} entry={entry} index={index} />
          ))}
        </ul>
      )}
    </div>
  );
}

// The Recording page: the push-to-talk key and how it behaves, the microphone, and the overlay's
// looks. Apart from the microphone and the read-along switch it stores nothing itself: it shows the
// window's values and calls its operations.
import type { Dispatch, ReactNode, SetStateAction } from 'react';
import { HelpHint } from '../../../help/HelpHint';
import { formatHotkey, hotkeyModifiers, type ActivationMode, type ActivationSettings } from '../../../overlay/activation';
import { overlayElementList, type OverlayElements } from '../../../overlay/looks';
import { overlayPositionModes, type OverlayPosition, type OverlayPositionMode } from '../../../overlay/placement';
import { normalizeVisualizerStyle, visualizerStyles, type VisualizerStyleId } from '../../../overlay/visualizer';
import type { UiLanguage } from '../../../shell/translations';
import type { SectionId } from '../../sections';
import { sectionDefaults } from '../../sections';
import { ReadAlongSwitch } from '../insertion/ReadAlongSwitch';
import { pttRefusalKey, refusalText, refusalsWith } from '../shortcuts/accelerator';
import { fieldOptions, type ChoiceField } from './choices';
import { MicrophonePicker } from './MicrophonePicker';
import { PageHeader } from './ui';

type Label = (en: string, de: string) => string;

export interface RecordingPageProps {
  setActiveTab: (id: SectionId) => void;
  label: Label;
  setIsRecordingHotkey: (on: boolean) => void;
  isRecordingHotkey: boolean;
  hotkey: string;
  appLanguage: UiLanguage;
  activation: ActivationSettings;
  /** One field changed, applied to the stored record as it is now. */
  updateActivation: (changes: Partial<ActivationSettings>) => Promise<void>;
  visualizerStyle: string;
  handleStyleChange: (id: VisualizerStyleId) => Promise<void>;
  overlayOpacity: number;
  previewCanvasRefs: { current: Record<string, HTMLCanvasElement | null> };
  handleOverlayOpacityChange: (value: number) => Promise<void>;
  saveOverlayElements: (elements: OverlayElements) => Promise<void>;
  overlayElements: OverlayElements;
  overlayPlacement: OverlayPosition;
  handleOverlayModeChange: (mode: OverlayPositionMode) => Promise<void>;
  startOverlayPlacement: () => Promise<void>;
  shortcutRefusals: Record<string, string>;
  setShortcutRefusals: Dispatch<SetStateAction<Record<string, string>>>;
}

/** The display names of the overlay positions, in the order of the choice list. */
export const overlayPositionLabels: Readonly<Record<OverlayPositionMode, { en: string; de: string }>> = Object.freeze({
  bottom: { en: 'Bottom center (default)', de: 'Unten mittig (Standard)' },
  top: { en: 'Top center', de: 'Oben mittig' },
  left: { en: 'Left edge', de: 'Linker Rand' },
  right: { en: 'Right edge', de: 'Rechter Rand' },
  attached: { en: "At the app I'm working in", de: 'Am Programm, in dem ich arbeite' },
  free: { en: 'Free (drag and remember)', de: 'Frei (ziehen und merken)' },
});

const activationModes: ReadonlyArray<{ mode: ActivationMode; title: [string, string]; text: [string, string]; badge?: [string, string] }> = [
  {
    mode: 'hybrid',
    title: ['Tap & hold', 'Antippen & Halten'],
    text: [
      'Hold = talk while pressed · Tap = hands-free until next press',
      'Halten = sprechen solange gedrückt · Antippen = Freihand bis zum nächsten Druck',
    ],
    badge: ['Recommended', 'Empfohlen'],
  },
  {
    mode: 'hold',
    title: ['Hold only', 'Nur Halten'],
    text: ['Classic push-to-talk: every press ends on release', 'Klassisches Push-to-Talk: endet immer beim Loslassen'],
  },
];

const card = 'rounded-lg border border-slate-800 bg-slate-900/60 p-4';
const selectClass =
  'w-full rounded-md border border-slate-700 bg-slate-800 px-3 py-1.5 text-sm text-slate-100 focus:border-cyan-500 focus:outline-none';
const keyCap = 'rounded border border-slate-600 bg-slate-800 px-1.5 py-0.5 font-mono text-[11px] text-slate-200';
const smallButton = 'rounded-md bg-slate-800 px-3 py-1.5 text-sm text-slate-200 hover:bg-slate-700';

function Disclosure({ summary, defaultOpen, block, children }: { summary: string; defaultOpen: boolean; block: string; children: ReactNode }) {
  return (
    <details open={defaultOpen || undefined} data-block={block} className="group rounded-md border border-slate-800 bg-slate-950/40">
      <summary translate="no" className="cursor-pointer select-none px-3 py-2 text-sm font-medium text-slate-300 hover:text-slate-100">
        {summary}
      </summary>
      <div className="flex flex-col gap-4 px-3 pb-3 pt-1">{children}</div>
    </details>
  );
}

function ChoiceSelect({
  field,
  text,
  dimmed = false,
  note,
  props,
}: {
  field: ChoiceField;
  text: string;
  dimmed?: boolean;
  note?: string;
  props: RecordingPageProps;
}) {
  const id = `activation-${field}`;
  return (
    <div className="flex flex-col gap-1" data-field={field}>
      <label htmlFor={id} data-dimmed={dimmed ? 'true' : undefined} className={`text-sm ${dimmed ? 'text-slate-500' : 'text-slate-300'}`}>
        {text}
        {note !== undefined && <span className="ml-1 text-xs text-slate-500">{note}</span>}
      </label>
      <select
        id={id}
        value={String(props.activation[field])}
        onChange={(event) => void props.updateActivation({ [field]: Number(event.target.value) })}
        className={selectClass}
      >
        {fieldOptions(field, props.activation, props.appLanguage).map(([ms, option]) => (
          <option key={ms} value={String(ms)}>
            {option}
          </option>
        ))}
      </select>
    </div>
  );
}

function ActivationCard(props: RecordingPageProps) {
  const { label, activation, hotkey, appLanguage, isRecordingHotkey } = props;
  const refusal = props.shortcutRefusals[pttRefusalKey];
  const noModifier = hotkeyModifiers(hotkey).length === 0;
  const startCapture = () => {
    props.setShortcutRefusals((current) => refusalsWith(current, pttRefusalKey, null));
    props.setIsRecordingHotkey(true);
  };
  return (
    <section data-block="activation" className={`${card} flex flex-col gap-4`}>
      <div translate="no" className="flex items-start justify-between gap-3">
        <div>
          <h3 className="font-medium text-slate-100">{label('Activation', 'Aktivierung')}</h3>
          <p className="text-xs text-slate-400">{label('Main shortcut to trigger audio recording.', 'Haupttaste für die Aufnahme.')}</p>
        </div>
        <HelpHint topic="hotkey" align="right" />
      </div>

      <div className="flex flex-col gap-2">
        <button
          type="button"
          data-action="capture-hotkey"
          onClick={startCapture}
          className={`w-full rounded-md border px-4 py-3 text-center font-mono text-lg transition-colors ${
            isRecordingHotkey
              ? 'animate-pulse border-cyan-400 bg-cyan-500/15 text-cyan-200'
              : 'border-slate-700 bg-slate-800 text-slate-100 hover:border-cyan-600'
          }`}
        >
          {isRecordingHotkey ? <span>Listening for keystroke...</span> : <span translate="no">{formatHotkey(hotkey, appLanguage)}</span>}
        </button>
        {refusal !== undefined && (
          <p translate="no" role="alert" data-refusal={pttRefusalKey} className="text-xs text-rose-300">
            {refusalText(label, refusal)}
          </p>
        )}
        <p translate="no" className="text-xs text-slate-400">
          {label(
            'Tip: pick a key you never type otherwise (F8, F9, Pause) or a combination like ',
            'Tipp: Nimm eine Taste, die du sonst nie brauchst (F8, F9, Pause), oder eine Kombination wie ',
          )}
          <code className="rounded bg-slate-800 px-1 text-slate-200">Ctrl+Alt+Space</code>
          {label('. A single letter would be blocked in every other app.', '. Ein einzelner Buchstabe wäre in allen anderen Programmen blockiert.')}
        </p>
      </div>

      <div translate="no" data-block="how-the-key-works" className="flex flex-col gap-3">
        <div className="flex items-center gap-2">
          <h4 className="text-sm font-medium text-slate-200">{label('How the key works', 'So funktioniert die Taste')}</h4>
          <HelpHint topic="activation" align="left" />
        </div>
        <div role="radiogroup" aria-label={label('Activation mode', 'Aktivierungsmodus')} className="grid grid-cols-2 gap-2">
          {activationModes.map((m) => {
            const checked = activation.mode === m.mode;
            return (
              <button
                key={m.mode}
                type="button"
                role="radio"
                aria-checked={checked}
                data-mode={m.mode}
                onClick={() => void props.updateActivation({ mode: m.mode })}
                className={`flex flex-col gap-1 rounded-md border p-3 text-left transition-colors ${
                  checked ? 'border-cyan-500 bg-cyan-500/10' : 'border-slate-700 bg-slate-800/60 hover:border-slate-500'
                }`}
              >
                <span className="flex items-center gap-2 text-sm font-medium text-slate-100">
                  {label(...m.title)}
                  {m.badge && (
                    <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-[10px] font-semibold uppercase tracking-wide text-emerald-300">
                      {label(...m.badge)}
                    </span>
                  )}
                </span>
                <span className="text-xs text-slate-400">{label(...m.text)}</span>
              </button>
            );
          })}
        </div>

        {activation.mode === 'hybrid' && (
          <Disclosure
            block="activation-advanced"
            summary={label('Activation – advanced', 'Aktivierung – erweitert')}
            defaultOpen={sectionDefaults.activationAdvanced.defaultOpen}
          >
            <ChoiceSelect
              field="tapThresholdMs"
              text={label('A press shorter than this counts as a tap', 'Ein Druck kürzer als das zählt als Antippen')}
              props={props}
            />
            <div className="flex items-center gap-2">
              <h5 className="text-xs font-semibold uppercase tracking-wide text-slate-400">
                {label('Switch to hands-free while talking', 'Beim Sprechen auf Freihand wechseln')}
              </h5>
              <HelpHint topic="switch-hands-free" align="left" />
            </div>
            <ChoiceSelect field="holdLatchMs" text={label('Hold the key this long (one-handed)', 'Taste so lange halten (einhändig)')} props={props} />
            <ChoiceSelect
              field="modifierLatchMs"
              text={label('Release the main key, keep holding the modifier', 'Haupttaste loslassen, Zusatztaste weiter halten')}
              dimmed={noModifier}
              note={noModifier ? label('Only for combinations such as Ctrl+Space.', 'Nur bei Kombinationen wie Strg+Leertaste.') : undefined}
              props={props}
            />
          </Disclosure>
        )}

        <p className="text-xs text-slate-400">
          {label('While hands-free runs, ', 'Während Freihand läuft, ')}
          <kbd className={keyCap}>Esc</kbd>
          {label(
            ' discards the recording. Hands-free stops automatically after 30 minutes.',
            ' verwirft die Aufnahme. Freihand stoppt automatisch nach 30 Minuten.',
          )}
        </p>
      </div>
    </section>
  );
}

function OverlaySection(props: RecordingPageProps) {
  const { label, appLanguage, overlayOpacity, overlayElements, overlayPlacement } = props;
  const chosen = normalizeVisualizerStyle(props.visualizerStyle);
  const percent = Math.round(overlayOpacity * 100);
  const heading = label('Overlay & read along', 'Overlay & Mitlesen');
  const allElements = (on: boolean) =>
    Object.fromEntries(overlayElementList.map(({ id }) => [id, on])) as OverlayElements;
  return (
    <section aria-label={heading} data-block="overlay" className="flex flex-col gap-4">
      <h3 translate="no" className="text-lg font-semibold text-slate-100">
        {heading}
      </h3>
      <ReadAlongSwitch lang={appLanguage} />

      <div translate="no" className={`${card} flex flex-col gap-3`}>
        <div>
          <h4 className="font-medium text-slate-100">{label('Visualizer style', 'Visualisierungsstil')}</h4>
          <p className="text-xs text-slate-400">
            {label('Choose the animation that plays while you are speaking.', 'Die Animation, die beim Sprechen im Overlay läuft.')}
          </p>
        </div>
        <div role="radiogroup" aria-label={label('Visualizer style', 'Visualisierungsstil')} className="grid grid-cols-5 gap-2">
          {visualizerStyles.map(({ id, name }) => {
            const checked = id === chosen;
            return (
              <button
                key={id}
                type="button"
                role="radio"
                aria-checked={checked}
                data-style={id}
                onClick={() => void props.handleStyleChange(id)}
                className={`flex flex-col items-center gap-1.5 rounded-md border p-2 transition-colors ${
                  checked ? 'border-cyan-500 bg-cyan-500/10' : 'border-slate-700 bg-slate-800/40 hover:border-slate-500'
                }`}
              >
                <canvas
                  ref={(element) => {
                    props.previewCanvasRefs.current[id] = element;
                  }}
                  width={80}
                  height={40}
                  className="h-10 w-20 rounded"
                  style={{ backgroundColor: `rgba(0, 0, 0, ${overlayOpacity})` }}
                />
                <span className={`text-center text-[11px] leading-tight ${checked ? 'text-cyan-200' : 'text-slate-300'}`}>
                  {name[appLanguage]}
                </span>
              </button>
            );
          })}
        </div>

        <Disclosure block="overlay-advanced" summary={label('Overlay – advanced', 'Overlay – erweitert')} defaultOpen={sectionDefaults.overlayAdvanced.defaultOpen}>
          <div className="flex flex-col gap-1" data-field="overlay-opacity">
            <label htmlFor="overlay-opacity" className="flex items-center gap-2 text-sm text-slate-300">
              {label('Overlay opacity', 'Deckkraft des Overlays')}
              <HelpHint topic="overlay-opacity" align="left" />
              <span className="ml-auto font-mono text-xs text-slate-400" data-value="opacity">{`${percent} %`}</span>
            </label>
            <input
              id="overlay-opacity"
              type="range"
              min={10}
              max={100}
              step={5}
              value={percent}
              onChange={(event) => void props.handleOverlayOpacityChange(Number(event.target.value) / 100)}
              className="w-full accent-cyan-500"
            />
            <p className="text-xs text-slate-500">
              {label(
                'How see-through the box is that appears while you record. Lower values let you see the app behind it.',
                'Wie durchsichtig das Fenster ist, das während der Aufnahme erscheint. Niedrige Werte lassen das Programm dahinter durchscheinen.',
              )}
            </p>
          </div>

          <div className="flex flex-col gap-1" data-field="overlay-position">
            <label htmlFor="overlay-position" className="flex items-center gap-2 text-sm text-slate-300">
              {label('Overlay position', 'Position des Overlays')}
              <HelpHint topic="overlay-position" align="left" />
            </label>
            <div className="flex items-center gap-2">
              <select
                id="overlay-position"
                value={overlayPlacement.mode}
                onChange={(event) => void props.handleOverlayModeChange(event.target.value as OverlayPositionMode)}
                className={selectClass}
              >
                {overlayPositionModes.map((mode) => (
                  <option key={mode} value={mode}>
                    {label(overlayPositionLabels[mode].en, overlayPositionLabels[mode].de)}
                  </option>
                ))}
              </select>
              {overlayPlacement.mode === 'free' && (
                <button type="button" data-action="place-overlay" onClick={() => void props.startOverlayPlacement()} className={`${smallButton} shrink-0`}>
                  {label('Drag the overlay into place…', 'Overlay an seine Stelle ziehen …')}
                </button>
              )}
            </div>
            <p className="text-xs text-slate-500">
              {label(
                "Where the overlay appears when you record. Edges and 'next to the app' use the screen of the app you are working in.",
                'Wo das Overlay beim Aufnehmen erscheint. Ränder und „am Programm“ nutzen den Bildschirm des Programms, in dem du gerade arbeitest.',
              )}
            </p>
          </div>

          <div className="flex flex-col gap-2" data-field="overlay-elements">
            <div className="flex items-center justify-between gap-2">
              <span className="text-sm text-slate-300">{label('What the overlay shows', 'Was das Overlay zeigt')}</span>
              <div className="flex gap-1">
                <button type="button" data-action="all-elements" onClick={() => void props.saveOverlayElements(allElements(true))} className={smallButton}>
                  {label('Everything', 'Alles')}
                </button>
                <button type="button" data-action="no-elements" onClick={() => void props.saveOverlayElements(allElements(false))} className={smallButton}>
                  {label('Animation only', 'Nur Animation')}
                </button>
              </div>
            </div>
            <p className="text-xs text-slate-500">
              {label(
                'Switch each part on or off to build your own overlay. The animation always stays.',
                'Schalte jeden Teil einzeln an oder aus und stell dir dein Overlay selbst zusammen. Die Animation bleibt immer.',
              )}
            </p>
            <div className="grid grid-cols-2 gap-x-4 gap-y-1.5">
              {overlayElementList.map(({ id, label: name }) => (
                <label key={id} className="flex items-center gap-2 text-sm text-slate-200">
                  <input
                    type="checkbox"
                    data-element={id}
                    checked={overlayElements[id]}
                    onChange={() => void props.saveOverlayElements({ ...overlayElements, [id]: !overlayElements[id] })}
                    className="h-4 w-4 accent-cyan-500"
                  />
                  {name[appLanguage]}
                </label>
              ))}
            </div>
            <p className="text-xs text-slate-500">
              {label(
                'The read-along text is switched with “Read along in hands-free mode” above.',
                'Den mitgelesenen Text schaltest du oben mit „Mitlesen im Freihand-Modus“.',
              )}
            </p>
          </div>
        </Disclosure>
      </div>
    </section>
  );
}

export function RecordingPage(props: RecordingPageProps) {
  const { label, appLanguage } = props;
  return (
    <div className="flex max-w-3xl flex-col gap-5">
      <PageHeader title={label('Recording', 'Aufnahme')} topic="hands-free">
        <p className="text-sm text-slate-400">
          {label('Your hotkey, how it behaves, and what you see while talking.', 'Deine Taste, wie sie reagiert und was du beim Sprechen siehst.')}
        </p>
      </PageHeader>

      <ActivationCard {...props} />

      <MicrophonePicker lang={appLanguage} />

      <button
        type="button"
        translate="no"
        data-action="open-shortcuts"
        onClick={() => props.setActiveTab('toggles')}
        className="self-start rounded-md border border-slate-700 px-3 py-1.5 text-sm text-slate-300 hover:border-cyan-600 hover:text-cyan-200"
      >
        {label('Advanced: keyboard & voice shortcuts', 'Erweitert: Tastatur- & Sprach-Schnellschalter')}
      </button>

      <OverlaySection {...props} />
    </div>
  );
}

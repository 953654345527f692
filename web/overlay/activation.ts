// Push-to-talk activation settings, recording limits and the small text and
// signal helpers of the recording pipeline. Everything here is pure.

import { chooseText, type UiLanguage } from '../shell/translations';

export type ActivationMode = 'hybrid' | 'hold';
export type ModifierName = 'ctrl' | 'shift' | 'alt' | 'win';

export interface ActivationSettings {
  mode: ActivationMode;
  tapThresholdMs: number;
  holdLatchMs: number;
  modifierLatchMs: number;
}


export const activationDefaults: ActivationSettings = Object.freeze({
  mode: 'hybrid',
  tapThresholdMs: 700,
  holdLatchMs: 0,
  modifierLatchMs: 500,
}) as ActivationSettings;

export const tapThresholdChoices: readonly number[] = Object.freeze([400, 700, 1000, 1500, 2000]);
export const holdLatchChoices: readonly number[] = Object.freeze([0, 3000, 5000, 10000, 15000, 20000, 30000, 60000]);
export const modifierLatchChoices: readonly number[] = Object.freeze([0, 300, 500, 800, 1200, 2000]);

export const recordingLimitMs = 1_800_000;
export const limitWarningMs = recordingLimitMs - 60_000;
export const segmentMinMs = 45_000;
export const segmentMaxMs = 90_000;
export const pauseMs = 350;
export const silenceLevel = 0.02;
export const refineGroupChars = 5000;
export const pressRepeatGuardMs = 1000;
export const readAlongIntervalMs = 2500;

export const defaultHotkey = 'F8';

function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

// Math.round rounds halves up, which is what the stored settings expect.
function roundedWithin(value: unknown, min: number, max: number): number | undefined {
  const n = Number(value);
  return Number.isFinite(n) && n >= min && n <= max ? Math.round(n) : undefined;
}

/** Only the number 0 means "off"; the text "0" is a number below the minimum. */
export function boundedSetting(value: unknown, min: number, max: number, fallback: number): number {
  if (value === 0) return 0;
  if (value === undefined || value === null) return fallback;
  return roundedWithin(value, min, max) ?? fallback;
}

export function normalizeActivation(stored: unknown): ActivationSettings {
  const record = asRecord(stored);
  return {
    mode: record.mode === 'hold' ? 'hold' : 'hybrid',
    tapThresholdMs: roundedWithin(record.tapThresholdMs, 200, 5000) ?? 700,
    holdLatchMs: boundedSetting(record.holdLatchMs, 1000, 600_000, 0),
    modifierLatchMs: boundedSetting(record.modifierLatchMs, 100, 5000, 500),
  };
}

const modifierAliases: Readonly<Record<string, ModifierName>> = Object.freeze({
  commandorcontrol: 'ctrl',
  control: 'ctrl',
  ctrl: 'ctrl',
  cmdorctrl: 'ctrl',
  alt: 'alt',
  option: 'alt',
  shift: 'shift',
  super: 'win',
  meta: 'win',
  win: 'win',
  command: 'win',
  cmd: 'win',
});

export function hotkeyModifiers(accelerator: string | null | undefined): ModifierName[] {
  const text = accelerator ? accelerator : defaultHotkey;
  const parts = text.split('+').map((part) => part.trim().toLowerCase());
  const names: ModifierName[] = [];
  for (const part of parts.slice(0, -1)) {
    const name = Object.prototype.hasOwnProperty.call(modifierAliases, part) ? modifierAliases[part] : undefined;
    if (name && !names.includes(name)) names.push(name);
  }
  return names;
}

export function holdLatchReached(heldMs: number, settings: ActivationSettings): boolean {
  return settings.mode === 'hybrid' && settings.holdLatchMs > 0 && heldMs >= settings.holdLatchMs;
}

export function releaseDecision(heldMs: number, settings: ActivationSettings): 'latch' | 'stop' {
  return settings.mode === 'hybrid' && heldMs < settings.tapThresholdMs ? 'latch' : 'stop';
}

export function shouldCutSegment(segmentAgeMs: number, quietMs: number): boolean {
  return segmentAgeMs >= segmentMaxMs || (segmentAgeMs >= segmentMinMs && quietMs >= pauseMs);
}

/** Root mean square of unsigned 8-bit time-domain samples, 128 being silence. */
export function signalLevel(samples: ArrayLike<number>): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < samples.length; i++) {
    const v = (samples[i] - 128) / 128;
    sum += v * v;
  }
  return Math.sqrt(sum / samples.length);
}

function trimmedNonEmpty(texts: readonly string[]): string[] {
  return texts.map((t) => t.trim()).filter((t) => t !== '');
}

export function joinTranscripts(texts: readonly string[]): string {
  return trimmedNonEmpty(texts).join(' ');
}

/** Groups texts for clean-up requests; a single over-long text is never split. */
export function packTranscripts(texts: readonly string[], max = refineGroupChars): string[] {
  const groups: string[] = [];
  let group = '';
  for (const text of trimmedNonEmpty(texts)) {
    if (group !== '' && group.length + 1 + text.length > max) {
      groups.push(group);
      group = text;
    } else {
      group = group === '' ? text : `${group} ${text}`;
    }
  }
  if (group !== '') groups.push(group);
  return groups;
}

function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

export function formatElapsed(ms: number): string {
  const seconds = Number.isFinite(ms) ? Math.max(0, Math.floor(ms / 1000)) : 0;
  return `${twoDigits(Math.floor(seconds / 60))}:${twoDigits(seconds % 60)}`;
}

export function formatHotkey(accelerator: string | null | undefined, language: UiLanguage = 'en'): string {
  const text = !accelerator || accelerator === 'Loading...' ? defaultHotkey : accelerator;
  return text
    .split('+')
    .map((part) => {
      if (/^(?:CommandOrControl|Control|Ctrl)$/i.test(part)) return chooseText(language, 'Ctrl', 'Strg');
      if (/^space$/i.test(part)) return chooseText(language, 'Space', 'Leertaste');
      const key = /^Key([A-Z])$/.exec(part);
      if (key) return key[1];
      const digit = /^Digit([0-9])$/.exec(part);
      if (digit) return digit[1];
      return part;
    })
    .join('+');
}

/** The end of a text for the read-along line, starting at a word boundary. */
export function tailText(text: string, max = 48): string {
  const collapsed = text.replace(/\s+/g, ' ').trim();
  if (collapsed.length <= max) return collapsed;
  const tail = collapsed.slice(collapsed.length - max);
  const space = tail.indexOf(' ');
  return `…${space < 0 ? tail : tail.slice(space + 1)}`;
}

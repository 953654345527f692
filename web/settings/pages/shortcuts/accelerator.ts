// What a key-down during a shortcut capture makes of the key: the accelerator text the back end
// registers, or nothing while only modifiers are down.
import type { FeatureToggleId } from '../../../overlay/dictationToggles';

export type CaptureKey = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>;

/** Codes of keys that only modify another key; "OS" is how some engines name the Super key. */
const modifierCode = /^(?:Control|Alt|Shift|Meta|OS)/;

/**
 * The accelerator text of a key-down: "CommandOrControl+", "Alt+", "Shift+" (each when held, in
 * this order) and the key's physical code. Null while the key is a modifier alone, and while Super
 * is held: Super is never written, so Super+A would become a plain "KeyA" that blocks typing "a"
 * in every program.
 */
export function captureText(key: CaptureKey): string | null {
  if (key.metaKey || modifierCode.test(key.code) || key.code === '') return null;
  const prefix = `${key.ctrlKey ? 'CommandOrControl+' : ''}${key.altKey ? 'Alt+' : ''}${key.shiftKey ? 'Shift+' : ''}`;
  return prefix + key.code;
}

export type Accent = 'cyan' | 'amber';

export interface FeatureRow {
  id: FeatureToggleId;
  /** English; the page translator shows the German. */
  label: string;
  accent: Accent;
}

/** The rows of the shortcuts page, in order. */
export const featureRows: readonly FeatureRow[] = Object.freeze([
  { id: 'toggle_grammar', label: 'Fix Grammar & Punctuation', accent: 'cyan' },
  { id: 'toggle_fillers', label: 'Remove Filler Words', accent: 'cyan' },
  { id: 'toggle_emojis', label: 'Add Fitting Emojis', accent: 'cyan' },
  { id: 'toggle_bullets', label: 'Auto-Format Lists', accent: 'cyan' },
  { id: 'toggle_auto_enter', label: 'Auto-Submit (Press Enter)', accent: 'cyan' },
  { id: 'toggle_clipboard', label: 'Enable Clipboard AI Context', accent: 'amber' },
] satisfies FeatureRow[]);

/** A stored accelerator that is in force: set and not "none". */
export function isSet(accelerator: string | undefined): accelerator is string {
  return accelerator !== undefined && accelerator !== '' && accelerator !== 'none';
}

/** The key under which the push-to-talk key's refusal is kept beside the features' ones. */
export const pttRefusalKey = 'ptt';

/** The refusals with the one of `target` set to `message`, or removed (null); the same map when nothing changes. */
export function refusalsWith(current: Record<string, string>, target: string, message: string | null): Record<string, string> {
  if (message === null ? !(target in current) : current[target] === message) return current;
  const next = { ...current };
  if (message === null) delete next[target];
  else next[target] = message;
  return next;
}

/** The text of a back-end refusal, as a message string. */
export function refusalMessage(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** What the page shows beside a button whose captured shortcut the back end refused. */
export function refusalText(label: (en: string, de: string) => string, message: string): string {
  return label(
    `Not changed: the system refused this shortcut (${message}). The previous one stays in force.`,
    `Nicht geändert: Das System hat diese Tastenkombination abgelehnt (${message}). Die bisherige bleibt aktiv.`,
  );
}

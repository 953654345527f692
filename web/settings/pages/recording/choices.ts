// The choice fields of the activation settings: each choice list with the stored value added, and
// the option texts in the interface language's number format.
import {
  holdLatchChoices,
  modifierLatchChoices,
  tapThresholdChoices,
  type ActivationSettings,
} from '../../../overlay/activation';
import type { UiLanguage } from '../../../shell/translations';

/** The list together with the current value, without duplicates, ascending. */
export function choicesWith(list: readonly number[], current: number): number[] {
  return [...new Set([...list, current])].sort((a, b) => a - b);
}

function seconds(ms: number, language: UiLanguage, minimumFractionDigits: number): string {
  const format = new Intl.NumberFormat(language, { minimumFractionDigits, maximumFractionDigits: 3 });
  return `${format.format(ms / 1000)} s`;
}

export type ChoiceField = 'tapThresholdMs' | 'holdLatchMs' | 'modifierLatchMs';

export const choiceLists: Readonly<Record<ChoiceField, readonly number[]>> = Object.freeze({
  tapThresholdMs: tapThresholdChoices,
  holdLatchMs: holdLatchChoices,
  modifierLatchMs: modifierLatchChoices,
});

/**
 * The option text of one value of a field: the tap threshold and the modifier latch in seconds with
 * at least one decimal (0.4 s, German 0,4 s), the hold latch without forced decimals (15 s); 0 of
 * the two latches is off.
 */
export function choiceText(field: ChoiceField, ms: number, language: UiLanguage): string {
  if (field !== 'tapThresholdMs' && ms === 0) return language === 'de' ? 'Aus' : 'Off';
  return seconds(ms, language, field === 'holdLatchMs' ? 0 : 1);
}

/** The options of a field for the current settings: [value, text] in order. */
export function fieldOptions(field: ChoiceField, activation: ActivationSettings, language: UiLanguage): Array<[number, string]> {
  return choicesWith(choiceLists[field], activation[field]).map((ms) => [ms, choiceText(field, ms, language)]);
}

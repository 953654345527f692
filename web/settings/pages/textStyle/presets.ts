// The global filter presets: which switches each named preset sets.
import { defaultFilterSet, type AiFilterSettings, type FilterKey, type FilterPreset, type FilterSet } from '../../../ai/cleanupPrompt';

type PresetSwitches = Omit<FilterSet, 'auto_enter'>;

// Every named preset turns the clipboard assistant on; auto_enter is never touched by a preset.
export const presetSwitches: Readonly<Record<'default' | 'casual' | 'developer', PresetSwitches>> = Object.freeze({
  default: { remove_fillers: true, fix_grammar: true, preserve_code: false, add_emojis: false, bullet_points: false, use_clipboard: true },
  casual: { remove_fillers: true, fix_grammar: false, preserve_code: false, add_emojis: true, bullet_points: false, use_clipboard: true },
  developer: { remove_fillers: true, fix_grammar: false, preserve_code: true, add_emojis: false, bullet_points: false, use_clipboard: true },
});

const isNamedPreset = (preset: string): preset is keyof typeof presetSwitches =>
  Object.prototype.hasOwnProperty.call(presetSwitches, preset);

/** The settings after choosing a preset: a named one sets its switches, any other keeps them. */
export function applyPreset(filters: AiFilterSettings, preset: string): AiFilterSettings {
  const custom = { ...filters.custom, ...(isNamedPreset(preset) ? presetSwitches[preset] : {}) };
  return { preset: preset as FilterPreset, custom };
}

/** The settings after flipping one switch: the preset becomes "custom", whatever it was. */
export function toggleFilter(filters: AiFilterSettings, key: FilterKey): AiFilterSettings {
  // Flip the switch as shown: one missing from the stored record shows (and acts as) its default.
  return { preset: 'custom', custom: { ...filters?.custom, [key]: !shownSwitches(filters)[key] } };
}

/** The preset the select shows: a stored preset it does not offer (an old "formal") shows as "default". */
export function shownPreset(preset: unknown): FilterPreset {
  return preset === 'casual' || preset === 'developer' || preset === 'custom' ? preset : 'default';
}

/** The switches as shown: a stored record missing a switch shows that switch's default. */
export function shownSwitches(filters: AiFilterSettings): FilterSet {
  return { ...defaultFilterSet, ...(filters?.custom ?? {}) };
}

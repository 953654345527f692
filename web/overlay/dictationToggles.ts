// The clean-up switches that a feature shortcut or a spoken phrase flips, and the short notice.
import { defaultFilterSet, filterKeys, type FilterKey, type FilterSet } from '../ai/cleanupPrompt';
import { readSetting, writeSetting } from '../shell/store';
import { chooseText, type TextPair, type UiLanguage } from '../shell/translations';
import type { DictationCore } from './dictationState';
import { readyStatus } from './dictationState';

export type FeatureToggleId =
  | 'toggle_grammar'
  | 'toggle_fillers'
  | 'toggle_emojis'
  | 'toggle_bullets'
  | 'toggle_auto_enter'
  | 'toggle_clipboard';

export const featureToggleFilters: Readonly<Record<FeatureToggleId, FilterKey>> = Object.freeze({
  toggle_grammar: 'fix_grammar',
  toggle_fillers: 'remove_fillers',
  toggle_emojis: 'add_emojis',
  toggle_bullets: 'bullet_points',
  toggle_auto_enter: 'auto_enter',
  toggle_clipboard: 'use_clipboard',
});

export const featureToggleIds: readonly FeatureToggleId[] = Object.freeze(
  Object.keys(featureToggleFilters) as FeatureToggleId[],
);

export function isFeatureToggleId(value: unknown): value is FeatureToggleId {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(featureToggleFilters, value);
}

/** The switches a dictation starts from before the stored ones are laid over them. */
export const overlayDefaultFilters: Readonly<FilterSet> = defaultFilterSet;

export const filterLabels: Readonly<Record<FilterKey, TextPair>> = Object.freeze({
  remove_fillers: { en: 'Remove fillers', de: 'Füllwörter entfernen' },
  fix_grammar: { en: 'Fix grammar', de: 'Grammatik korrigieren' },
  preserve_code: { en: 'Code casing', de: 'Code-Schreibweise' },
  add_emojis: { en: 'Emojis', de: 'Emojis' },
  bullet_points: { en: 'Lists', de: 'Listen' },
  use_clipboard: { en: 'Clipboard AI', de: 'Zwischenablage-KI' },
  auto_enter: { en: 'Auto-send', de: 'Automatisch senden' },
});

export function toggleNoticeText(filter: FilterKey, on: boolean, language: UiLanguage): string {
  const state = on ? chooseText(language, 'on ✓', 'an ✓') : chooseText(language, 'off', 'aus');
  const name = filterLabels[filter];
  return `${chooseText(language, name.en, name.de)}: ${state}`;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The stored `custom` switches laid over the defaults; anything but a boolean is passed over. */
export function effectiveSwitches(stored: unknown): FilterSet {
  const result: FilterSet = { ...overlayDefaultFilters };
  const custom = isRecord(stored) ? stored.custom : undefined;
  if (!isRecord(custom)) return result;
  for (const key of filterKeys) {
    if (typeof custom[key] === 'boolean') result[key] = custom[key] as boolean;
  }
  return result;
}

export const toggleNoticeMs = 1800;

/**
 * Flips the switch of a toggle id in "ai-filters", broadcasts the record and shows the notice.
 * Answers false for an id without a switch. Store and window failures reject.
 */
export async function toggleFeature(core: DictationCore, id: unknown): Promise<boolean> {
  if (!isFeatureToggleId(id)) return false;
  const { ports } = core;
  const filter = featureToggleFilters[id];
  const stored = await readSetting(ports.store, 'ai-filters');
  const base: Record<string, unknown> = isRecord(stored) ? { ...stored } : {};
  // A missing or partial switch set reads as the defaults for what it lacks.
  const custom = effectiveSwitches(stored);
  const storedCustom = isRecord(base.custom) ? base.custom : {};
  const next = !custom[filter];
  const record = { ...base, preset: 'custom', custom: { ...storedCustom, ...custom, [filter]: next } };
  await writeSetting(ports.store, 'ai-filters', record);
  core.emitQuietly('filters-changed', { value: record });
  core.setStatus(toggleNoticeText(filter, next, ports.language()));
  await ports.window.show();
  ports.clock.setTimeout(() => {
    // A dictation in progress owns the window: its own ending hides it.
    if (core.isBusy()) return;
    void ports.window.hide().catch(() => undefined);
    core.setStatus(readyStatus);
  }, toggleNoticeMs);
  return true;
}

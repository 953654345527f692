// Every value of the settings window with its initial value, and the state-side operations: opening
// the help, the activation and question settings, the overlay placement, the feature shortcuts and
// voice toggles.
import { useCallback, useMemo, useRef } from 'react';
import { normalizeQuestionMode, type QuestionModeSettings } from '../../answers/questionSettings';
import { useSettingsExtras } from '../../help/settingsExtras';
import { normalizeActivation, type ActivationSettings } from '../../overlay/activation';
import { normalizeOverlayPosition, type OverlayPosition, type OverlayPositionMode } from '../../overlay/placement';
import { chooseText, useI18n } from '../../shell/i18n';
import { readSetting, writeSetting } from '../../shell/store';
import type { SettingsKey } from '../../shell/settingsRegistry';
import type { FeatureToggleId } from '../../overlay/dictationToggles';
import type { SettingsPorts } from './ports';
import {
  initialFeatureShortcuts,
  initialSettingsValues,
  initialVoiceToggles,
  type FeatureShortcuts,
  type SettingsValues,
  type VoiceToggles,
} from './values';
import { useMembers, type Members } from './members';

/** A stored record or map read anew (so a change applies to what is stored now), as a plain object. */
async function storedRecord(ports: SettingsPorts, key: SettingsKey): Promise<Record<string, unknown>> {
  const value = await readSetting(ports.store, key);
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? { ...(value as Record<string, unknown>) } : {};
}

type RecordKey = 'activation-settings' | 'question-mode' | 'feature-shortcuts' | 'voice-toggles';

/**
 * Writes changes of some fields onto a record as it is stored now. The page shows the changes at
 * once; when the read answers, it takes what is stored (another window may have written other
 * fields) but keeps its own value of every field with a change still on its way, so that a
 * keystroke made while the store answered is not taken back.
 */
function recordWriter(ports: SettingsPorts) {
  const inFlight = new Map<RecordKey, Map<string, number>>();
  return async function changeRecord<T extends object>(
    key: RecordKey,
    changes: Partial<T>,
    readStored: () => Promise<T>,
    setRecord: (update: (current: T) => T) => void,
  ): Promise<T> {
    const fields = Object.keys(changes);
    const counts = inFlight.get(key) ?? new Map<string, number>();
    inFlight.set(key, counts);
    for (const field of fields) counts.set(field, (counts.get(field) ?? 0) + 1);
    setRecord((current) => ({ ...current, ...changes }));
    let next: T;
    let own: string[];
    try {
      next = { ...(await readStored()), ...changes };
      own = [...counts.keys()];
    } finally {
      for (const field of fields) {
        const left = counts.get(field)! - 1;
        if (left === 0) counts.delete(field);
        else counts.set(field, left);
      }
    }
    setRecord((current) => {
      const shown = { ...next } as Record<string, unknown>;
      for (const field of own) shown[field] = (current as Record<string, unknown>)[field];
      return shown as T;
    });
    await writeSetting(ports.store, key, next);
    return next;
  };
}

export function useSettingsState(ports: SettingsPorts) {
  const i18n = useI18n();
  const members = useMembers(initialSettingsValues);
  const { setActiveTab, setHelpTopic, setActivation, setQuestionMode, setOverlayPlacement, setFeatureShortcuts, setVoiceToggles } =
    members;

  const modelRequestRef = useRef(0);
  const providerChangeRef = useRef(false);
  const previewCanvasRefs = useRef<Record<string, HTMLCanvasElement | null>>({});
  const previewAnimationIdRef = useRef<number | null>(null);
  const audioRef = useRef<HTMLAudioElement | null>(null);

  const language = i18n.language;
  const label = useCallback((en: string, de: string) => chooseText(language, en, de), [language]);

  const openHelp = useCallback(
    (topic?: string) => {
      setHelpTopic(topic ?? null);
      setActiveTab('help');
    },
    [setActiveTab, setHelpTopic],
  );

  const saveActivation = useCallback(
    async (activation: ActivationSettings) => {
      setActivation(activation);
      await writeSetting(ports.store, 'activation-settings', activation);
    },
    [ports, setActivation],
  );

  const changeRecord = useMemo(() => recordWriter(ports), [ports]);

  /** One field of the activation settings changed: applied to what is stored now, not to what was loaded. */
  const updateActivation = useCallback(
    async (changes: Partial<ActivationSettings>) => {
      await changeRecord(
        'activation-settings',
        changes,
        async () => normalizeActivation(await readSetting(ports.store, 'activation-settings')),
        setActivation,
      );
    },
    [ports, changeRecord, setActivation],
  );

  const updateQuestionMode = useCallback(
    async (changes: Partial<QuestionModeSettings>) => {
      await changeRecord(
        'question-mode',
        changes,
        async () => normalizeQuestionMode(await readSetting(ports.store, 'question-mode')),
        setQuestionMode,
      );
    },
    [ports, changeRecord, setQuestionMode],
  );

  /** Sets one entry of a stored map, applied to the map as it is stored now; answers the map written. */
  const updateMapEntry = useCallback(
    <M extends Record<string, string>>(
      key: 'feature-shortcuts' | 'voice-toggles',
      initial: () => M,
      setMap: (update: (current: M) => M) => void,
      id: FeatureToggleId,
      text: string,
    ): Promise<M> =>
      changeRecord(key, { [id]: text } as Partial<M>, async () => ({ ...initial(), ...(await storedRecord(ports, key)) }) as M, setMap),
    [ports, changeRecord],
  );

  /** Sets one feature's accelerator ("none" for no shortcut); answers the map written. */
  const updateFeatureShortcut = useCallback(
    (id: FeatureToggleId, accelerator: string): Promise<FeatureShortcuts> =>
      updateMapEntry('feature-shortcuts', initialFeatureShortcuts, setFeatureShortcuts, id, accelerator),
    [updateMapEntry, setFeatureShortcuts],
  );

  /** Sets one voice toggle's phrase, as typed (empty switches nothing). */
  const updateVoiceToggle = useCallback(
    async (id: FeatureToggleId, phrase: string): Promise<void> => {
      await updateMapEntry('voice-toggles', initialVoiceToggles, setVoiceToggles, id, phrase);
    },
    [updateMapEntry, setVoiceToggles],
  );

  const savePlacement = useCallback(
    async (placement: OverlayPosition) => {
      setOverlayPlacement(placement);
      await ports.emit('overlay-position-changed', { value: placement });
      await writeSetting(ports.store, 'overlay-position', placement);
    },
    [ports, setOverlayPlacement],
  );

  const startOverlayPlacement = useCallback(async () => {
    try {
      await ports.emit('overlay-placement', {});
    } catch (error) {
      console.error('Overlay placement failed:', error);
    }
  }, [ports]);

  const overlayPlacement = members.overlayPlacement;
  const handleOverlayModeChange = useCallback(
    async (mode: OverlayPositionMode) => {
      // "free" keeps the point only of a placement that is already free with one.
      const next: OverlayPosition =
        mode === 'free' ? normalizeOverlayPosition(overlayPlacement.mode === 'free' ? overlayPlacement : { mode }) : { mode };
      await savePlacement(next);
      if (mode === 'free' && (next.x === undefined || next.y === undefined)) await startOverlayPlacement();
    },
    [overlayPlacement, savePlacement, startOverlayPlacement],
  );

  const extras = useSettingsExtras(openHelp, { ports, appVersion: members.appVersion, capturing: members.isRecordingHotkey || members.recordingFeatureId !== null });

  return useMemo(
    () => ({
      ...members,
      appLanguage: language,
      systemLanguage: i18n.systemLanguage,
      setLanguage: i18n.setLanguage,
      t: i18n.t,
      label,
      ...extras,
      modelRequestRef,
      providerChangeRef,
      previewCanvasRefs,
      previewAnimationIdRef,
      audioRef,
      openHelp,
      saveActivation,
      updateActivation,
      updateQuestionMode,
      updateFeatureShortcut,
      updateVoiceToggle,
      handleOverlayModeChange,
      startOverlayPlacement,
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [...Object.values(members), language, i18n, label, extras, openHelp, saveActivation, updateActivation, updateQuestionMode,
      updateFeatureShortcut, updateVoiceToggle, handleOverlayModeChange, startOverlayPlacement],
  );
}

export type SettingsState = ReturnType<typeof useSettingsState>;
export type SettingsMembers = Members<SettingsValues>;

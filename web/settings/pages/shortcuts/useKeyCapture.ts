// The capture of a shortcut from the next key-down in the settings window: the push-to-talk key
// (the Recording page's hotkey button) or one feature's shortcut (the shortcuts page). It lives in
// the window's state, so a capture started on one page is ended by a key pressed on another.
//
// The back end is asked first: only a shortcut it registered is stored and shown. A refusal keeps
// the previous text stored and shown, registers it again (the back end dropped it before trying the
// new one) and leaves its message beside the button.
import { useEffect, useRef } from 'react';
import { defaultHotkey } from '../../../overlay/activation';
import type { FeatureToggleId } from '../../../overlay/dictationToggles';
import { readSetting, writeSetting } from '../../../shell/store';
import type { SettingsPorts } from '../../state/ports';
import type { SettingsState } from '../../state/useSettingsState';
import { captureText, isSet, pttRefusalKey, refusalMessage, refusalsWith } from './accelerator';

type CaptureState = Pick<
  SettingsState,
  | 'isRecordingHotkey'
  | 'setIsRecordingHotkey'
  | 'recordingFeatureId'
  | 'setRecordingFeatureId'
  | 'hotkey'
  | 'setHotkey'
  | 'featureShortcuts'
  | 'updateFeatureShortcut'
  | 'setShortcutRefusals'
>;

function setRefusal(state: CaptureState, target: string, message: string | null) {
  state.setShortcutRefusals((current) => refusalsWith(current, target, message));
}

async function capturePushToTalk(state: CaptureState, ports: SettingsPorts, text: string) {
  try {
    await ports.invoke('update_hotkey', { newShortcut: text });
  } catch (error) {
    console.error('Failed to update ptt hotkey:', error);
    setRefusal(state, pttRefusalKey, refusalMessage(error));
    const stored = await readSetting(ports.store, 'global-shortcut');
    const shown = state.hotkey === 'Loading...' ? defaultHotkey : state.hotkey;
    const previous = typeof stored === 'string' && stored !== '' ? stored : shown;
    await ports.invoke('update_hotkey', { newShortcut: previous }).catch((again: unknown) => {
      console.error('Failed to restore ptt hotkey:', again);
    });
    return;
  }
  setRefusal(state, pttRefusalKey, null);
  state.setHotkey(text);
  await writeSetting(ports.store, 'global-shortcut', text);
}

async function captureFeature(state: CaptureState, ports: SettingsPorts, id: FeatureToggleId, text: string) {
  try {
    await ports.invoke('update_feature_shortcut', { id, newShortcut: text });
  } catch (error) {
    console.error(`Failed to update feature hotkey ${id}:`, error);
    setRefusal(state, id, refusalMessage(error));
    const stored = await readSetting(ports.store, 'feature-shortcuts');
    const storedText = stored !== null && typeof stored === 'object' ? (stored as Record<string, unknown>)[id] : undefined;
    const previous = typeof storedText === 'string' ? storedText : state.featureShortcuts[id];
    if (isSet(previous)) {
      await ports.invoke('update_feature_shortcut', { id, newShortcut: previous }).catch((again: unknown) => {
        console.error(`Failed to restore feature hotkey ${id}:`, again);
      });
    }
    return;
  }
  setRefusal(state, id, null);
  await state.updateFeatureShortcut(id, text);
}

export function useKeyCapture(state: SettingsState, ports: SettingsPorts): void {
  // The latest values, also changed at once by a capture, so a second key-down that arrives before
  // the page has drawn again goes to the capture still pending.
  const latest = useRef(state);
  latest.current = state;
  const pending = useRef({ ptt: state.isRecordingHotkey, feature: state.recordingFeatureId });
  pending.current = { ptt: state.isRecordingHotkey, feature: state.recordingFeatureId };

  const active = state.isRecordingHotkey || state.recordingFeatureId !== null;
  useEffect(() => {
    if (!active) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      const { ptt, feature } = pending.current;
      if (!ptt && feature === null) return;
      // Every key-down belongs to the capture, modifiers included: F1 opens no help, Enter presses
      // no button, Escape is a key like any other.
      event.preventDefault();
      const text = captureText(event);
      if (text === null) return;
      const current = latest.current;
      if (ptt) {
        // Push-to-talk wins when both captures run; the feature's stays for the next key.
        pending.current = { ptt: false, feature };
        current.setIsRecordingHotkey(false);
        void capturePushToTalk(current, ports, text);
      } else if (feature !== null) {
        pending.current = { ptt: false, feature: null };
        current.setRecordingFeatureId(null);
        void captureFeature(current, ports, feature, text);
      }
    };
    // The capture phase: the capture sees the key before any control or page handler does.
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [active, ports]);
}

// Push-to-talk gestures to one recording at a time: hold, tap to hands-free, hold latch, modifier
// latch, the repeated-press guard, Escape while hands-free and the 30-minute limit.
import type { StoredKey } from '../shell/settingsRegistry';
import { appDisplayName, classifyApp, rememberRecentApp, type AppAssignment, type RecentApp } from '../ai/apps';
import { normalizeStyles, styleExists } from '../ai/styles';
import { readSetting, writeSetting, type StoreHandle } from '../shell/store';
import {
  formatHotkey,
  holdLatchReached,
  hotkeyModifiers,
  normalizeActivation,
  pressRepeatGuardMs,
  recordingLimitMs,
  releaseDecision,
} from './activation';
import type { AnswersPort } from './dictationPorts';
import type { DictationCore } from './dictationState';

export const cancelFeatureId = 'cancel';
/**
 * How long the foreground capture waits for the window manager to move the focus off the
 * overlay after the answer panel that had it closed, and how often it looks meanwhile.
 */
export const focusLeaveLimitMs = 1000;
export const focusLeavePollMs = 50;

/** What the key handling asks of the recording. */
export interface RecordingControl {
  startRecording(): Promise<void>;
  stopRecording(): void;
}

export interface KeyStateMachine {
  loadActivation(store: StoreHandle): Promise<void>;
  handlePress(): Promise<void>;
  handleRelease(): void;
  handleCancel(): void;
  /** The key part of the 100 ms tick, with the tick's time. */
  checkKeyTimers(now: number): void;
  enterHandsFree(): void;
  leaveHandsFree(): void;
}

interface WindowAnswer {
  exe?: unknown;
  title?: unknown;
  hwnd?: unknown;
}

async function readOr<T>(store: StoreHandle, key: StoredKey, fallback: T): Promise<unknown> {
  try {
    const value = await readSetting(store, key);
    return value === undefined ? fallback : value;
  } catch {
    return fallback;
  }
}

export function createKeyStateMachine(
  core: DictationCore,
  recording: RecordingControl,
  answers: () => AnswersPort,
): KeyStateMachine {
  const { ports, flags, view } = core;

  function bindEscape(wanted: boolean): void {
    if (flags.escapeBound === wanted) return;
    flags.escapeBound = wanted;
    ports
      .invoke('update_feature_shortcut', { id: cancelFeatureId, newShortcut: wanted ? 'Escape' : 'none' })
      .catch((error: unknown) => ports.console.error('Esc shortcut:', error));
  }

  function enterHandsFree(): void {
    view.set({ handsFreeShown: true, status: 'Hands-free' });
    bindEscape(true);
    core.emitQuietly('recording-state', { state: 'handsfree' });
  }

  function leaveHandsFree(): void {
    view.set({ handsFreeShown: false });
    bindEscape(false);
  }

  function toHandsFree(): void {
    core.setKeyState('handsfree');
    enterHandsFree();
  }

  function stop(): void {
    core.setKeyState('idle');
    recording.stopRecording();
  }

  async function foregroundWindow(): Promise<WindowAnswer | null> {
    const found = await ports.invoke('foreground_app', {});
    return found !== null && typeof found === 'object' ? (found as WindowAnswer) : null;
  }

  const handleOf = (answer: WindowAnswer | null) => (answer && typeof answer.hwnd === 'number' ? answer.hwnd : 0);

  function pause(ms: number): Promise<void> {
    return new Promise((resolve) => ports.clock.setTimeout(resolve, ms));
  }

  /**
   * `overlayWindow`: the overlay's own window when the closed answer panel had the focus. The
   * window manager hands the focus back to the window in front only once it sees the overlay
   * hidden, so until then (within a limit) the overlay is not taken for the target.
   */
  async function captureForeground(dictation: number, overlayWindow: Promise<number> | null): Promise<void> {
    const current = () => flags.dictation === dictation;
    let answer: WindowAnswer | null = null;
    try {
      answer = await foregroundWindow();
      const own = overlayWindow ? await overlayWindow : 0;
      const deadline = ports.clock.now() + focusLeaveLimitMs;
      while (own !== 0 && handleOf(answer) === own && current() && ports.clock.now() < deadline) {
        await pause(focusLeavePollMs);
        answer = await foregroundWindow();
      }
    } catch {
      return;
    }
    if (!current()) return;
    flags.targetWindow = handleOf(answer);

    const store = ports.store;
    const appStyles = await readOr(store, 'app-styles', []);
    const autoStyle = await readOr(store, 'auto-style', true);
    const recent = await readOr(store, 'recent-apps', []);
    const styles = normalizeStyles(await readOr(store, 'styles', undefined));
    if (!current()) return;

    const exe = answer && typeof answer.exe === 'string' ? answer.exe : '';
    const title = answer && typeof answer.title === 'string' ? answer.title : '';
    const classified = classifyApp(answer ? { exe, title } : null, Array.isArray(appStyles) ? (appStyles as AppAssignment[]) : []);
    if (!styleExists(classified.category, styles) || autoStyle === false) classified.category = 'other';
    view.set({ styleSettings: styles, targetApp: classified });

    if (exe !== '') {
      try {
        const list = Array.isArray(recent) ? (recent as RecentApp[]) : [];
        await writeSetting(store, 'recent-apps', rememberRecentApp(list, exe.toLowerCase(), appDisplayName(exe)));
      } catch {
        // The recent list is a convenience of the settings page; the dictation goes on without it.
      }
    }
  }

  async function queryModifierLatch(t: number): Promise<void> {
    if (flags.modifierQuery) return;
    flags.modifierQuery = true;
    let held = false;
    try {
      held = (await ports.invoke('modifiers_held', { modifiers: flags.hotkeyModifiers })) === true;
    } catch {
      held = false;
    }
    flags.modifierQuery = false;
    if (core.keyState() !== 'deciding') return;
    if (!held) {
      stop();
      return;
    }
    if (t - flags.releaseAt >= flags.activation.modifierLatchMs) toHandsFree();
  }

  async function beginDictation(now: number): Promise<void> {
    let overlayWindow: Promise<number> | null = null;
    if (answers().isPanelOpen()) {
      // A panel being read has the focus, so the window in front is the overlay's own; asked
      // before the panel closes (commands are answered in order).
      if (ports.hasFocus()) overlayWindow = foregroundWindow().then(handleOf, () => 0);
      // A panel that does not close must not keep the user from dictating.
      await answers()
        .collapseAnswerPanel()
        .catch((error: unknown) => ports.console.error('Closing the answer panel failed:', error));
      // Another press may have started a dictation while the panel closed.
      if (core.isBusy()) return;
    }
    flags.dictation += 1;
    flags.pressAt = now;
    flags.targetWindow = 0;
    view.set({ targetApp: { category: 'other', name: '' } });
    void captureForeground(flags.dictation, overlayWindow).catch(() => undefined);
    core.setKeyState('holding');
    const started = recording.startRecording();
    // A release that came while the panel was closing was not seen by the holding state: judge it now.
    if (!flags.keyDown && core.keyState() === 'holding') handleRelease();
    await started;
  }

  function handleRelease(): void {
    flags.keyDown = false;
    const state = core.keyState();
    if (state === 'stopping') {
      core.setKeyState('idle');
      return;
    }
    if (state !== 'holding') return;
    const now = ports.clock.now();
    const held = now - flags.pressAt;
    const busy = core.isBusy();
    const a = flags.activation;
    if (busy && releaseDecision(held, a) === 'latch') {
      toHandsFree();
    } else if (busy && a.mode === 'hybrid' && a.modifierLatchMs > 0 && flags.hotkeyModifiers.length > 0) {
      core.setKeyState('deciding');
      flags.releaseAt = now;
      void queryModifierLatch(now);
    } else {
      stop();
    }
  }

  return {
    async loadActivation(store) {
      const [activation, shortcut] = await Promise.all([
        readSetting(store, 'activation-settings'),
        readSetting(store, 'global-shortcut'),
      ]);
      const livePreview = await readSetting(store, 'live-preview');
      const accelerator = typeof shortcut === 'string' ? shortcut : undefined;
      flags.activation = normalizeActivation(activation);
      flags.hotkeyModifiers = hotkeyModifiers(accelerator);
      flags.readAlongOn = livePreview === true;
      view.set({ hotkeyLabel: formatHotkey(accelerator, ports.language()) });
    },

    async handlePress() {
      const now = ports.clock.now();
      const repeat = flags.keyDown && now - flags.lastPressAt < pressRepeatGuardMs;
      flags.lastPressAt = now;
      if (repeat) return;
      flags.keyDown = true;
      const state = core.keyState();
      if (state === 'deciding') {
        core.setKeyState('holding');
        return;
      }
      if (state === 'handsfree') {
        core.setKeyState('stopping');
        recording.stopRecording();
        return;
      }
      if (core.isBusy()) return;
      await beginDictation(now);
    },

    handleRelease,

    handleCancel() {
      if (!core.isBusy() || core.keyState() !== 'handsfree') return;
      flags.discard = true;
      stop();
    },

    checkKeyTimers(now) {
      const state = core.keyState();
      if (state === 'holding' && core.isBusy() && holdLatchReached(now - flags.pressAt, flags.activation)) {
        toHandsFree();
      } else if (state === 'deciding') {
        void queryModifierLatch(now);
      }
      if (now - flags.recordingStartAt >= recordingLimitMs) stop();
    },

    enterHandsFree,
    leaveHandsFree,
  };
}

// The settings window as the page tests open it: stand-in ports over the memory store, back-end
// commands the test answers, and key-downs as the window receives them.
import { act, render, screen, within } from '@testing-library/react';
import { vi } from 'vitest';
import { I18nProvider } from '../../../shell/i18n';
import { SettingsWindow } from '../../SettingsWindow';
import { settingsPorts, type TestSettingsPorts } from '../../testing/settingsPorts';
import { MicrophonePortsContext, type MicrophonePorts } from './microphone';

export interface Invocation {
  command: string;
  args: Record<string, unknown>;
}

export interface OpenWindow {
  ports: TestSettingsPorts;
  invoked: Invocation[];
  /** Makes the back end refuse the commands whose arguments the predicate picks, with this text. */
  refuse(predicate: (call: Invocation) => boolean, text: string): void;
}

export async function settle() {
  await act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });
}

export interface FakeMedia {
  media: MediaDevices;
  /** The devices the browser lists; names only after access was granted. */
  devices: Array<{ deviceId: string; label: string; kind?: MediaDeviceKind }>;
  granted: boolean;
  /** getUserMedia fails with this while set. */
  failure: Error | null;
  opened: Array<{ constraints: MediaStreamConstraints; stopped: () => boolean }>;
  fireDeviceChange(): void;
}

/** The browser's media devices with a fake capture device. */
export function fakeMedia(devices: FakeMedia['devices'] = []): FakeMedia {
  const listeners = new Set<() => void>();
  const fake: FakeMedia = {
    devices,
    granted: false,
    failure: null,
    opened: [],
    fireDeviceChange: () => listeners.forEach((l) => l()),
    media: {
      enumerateDevices: async () =>
        fake.devices.map((d) => ({ kind: 'audioinput', groupId: 'g', ...d, label: fake.granted ? d.label : '', toJSON: () => ({}) }) as MediaDeviceInfo),
      getUserMedia: async (constraints: MediaStreamConstraints) => {
        if (fake.failure) throw fake.failure;
        fake.granted = true;
        let stopped = false;
        fake.opened.push({ constraints, stopped: () => stopped });
        const track = { stop: () => void (stopped = true) };
        return { getTracks: () => [track] } as unknown as MediaStream;
      },
      addEventListener: (_: string, l: () => void) => void listeners.add(l),
      removeEventListener: (_: string, l: () => void) => void listeners.delete(l),
    } as unknown as MediaDevices,
  };
  return fake;
}

export interface FakeAudio {
  /** The time-domain sample every analyser read gives. */
  sample: number;
  contexts: Array<{ closed: boolean; fftSize: number }>;
  frames: Map<number, () => void>;
  /** Runs the animation frames requested so far. */
  runFrames(): void;
}

export function microphonePorts(store: TestSettingsPorts['store'], media: FakeMedia): { ports: MicrophonePorts; audio: FakeAudio } {
  let nextFrame = 0;
  const audio: FakeAudio = {
    sample: 128,
    contexts: [],
    frames: new Map(),
    runFrames() {
      const due = [...audio.frames.values()];
      audio.frames.clear();
      due.forEach((f) => f());
    },
  };
  const ports: MicrophonePorts = {
    store,
    media: () => media.media,
    createAudioContext: () => {
      const record = { closed: false, fftSize: 0 };
      audio.contexts.push(record);
      return {
        createAnalyser: () => ({
          set fftSize(n: number) {
            record.fftSize = n;
          },
          getByteTimeDomainData: (target: Uint8Array) => target.fill(audio.sample),
        }),
        createMediaStreamSource: () => ({ connect: () => undefined }),
        close: async () => void (record.closed = true),
      } as unknown as AudioContext;
    },
    requestFrame: (callback) => {
      const handle = ++nextFrame;
      audio.frames.set(handle, callback);
      return handle;
    },
    cancelFrame: (handle) => void audio.frames.delete(handle),
  };
  return { ports, audio };
}

export async function openSettings(
  stored: Record<string, unknown> = {},
  language: 'en' | 'de' = 'en',
  media: FakeMedia = fakeMedia(),
): Promise<OpenWindow & { media: FakeMedia; audio: FakeAudio }> {
  // The test engine draws on no canvas; the previews skip a canvas without a context.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  const ports = settingsPorts({ 'has-completed-onboarding': true, 'app-language': language, ...stored });
  const microphone = microphonePorts(ports.store, media);
  const invoked: Invocation[] = [];
  const refusals: Array<{ predicate: (call: Invocation) => boolean; text: string }> = [];
  ports.invoke = vi.fn((command: string, args: Record<string, unknown>) => {
    const call = { command, args };
    invoked.push(call);
    const refusal = refusals.find((r) => r.predicate(call));
    return refusal ? Promise.reject(refusal.text) : Promise.resolve(null);
  });
  render(
    <I18nProvider ports={ports.i18n}>
      <MicrophonePortsContext.Provider value={microphone.ports}>
        <SettingsWindow ports={ports} />
      </MicrophonePortsContext.Provider>
    </I18nProvider>,
  );
  await settle();
  return { ports, invoked, refuse: (predicate, text) => refusals.push({ predicate, text }), media, audio: microphone.audio };
}

/** A key-down as the focused element gets it; answers whether its default action was suppressed. */
export async function press(code: string, mods: { ctrl?: boolean; alt?: boolean; shift?: boolean; meta?: boolean; key?: string } = {}) {
  const event = new KeyboardEvent('keydown', {
    code,
    key: mods.key ?? code,
    ctrlKey: mods.ctrl ?? false,
    altKey: mods.alt ?? false,
    shiftKey: mods.shift ?? false,
    metaKey: mods.meta ?? false,
    bubbles: true,
    cancelable: true,
  });
  (document.activeElement ?? document.body).dispatchEvent(event);
  await settle();
  return event.defaultPrevented;
}

export const sidebar = () => screen.getByRole('navigation', { name: /^(Settings|Einstellungen)$/ });
export const shownPage = () => document.querySelector('[data-section-page]')?.getAttribute('data-section-page') ?? null;

export async function goTo(title: string) {
  await act(async () => void within(sidebar()).getByText(title).click());
  await settle();
}

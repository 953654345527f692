// The microphone choice: which inputs the picker lists, the level test on the chosen input, and
// the services the picker works through (the real ones, or those a test hands in).
import { createContext, useContext } from 'react';
import { signalLevel } from '../../../overlay/activation';
import { settingsStore, type StoreHandle } from '../../../shell/store';

/** The stored choice; the label is the device's name when it was chosen (empty while names were hidden). */
export interface MicrophoneChoice {
  deviceId: string;
  label: string;
}

export interface AudioInput {
  deviceId: string;
  label: string;
}

export interface MicrophonePorts {
  store: StoreHandle;
  /** The browser's media devices, or undefined where the page has none. */
  media: () => MediaDevices | undefined;
  createAudioContext: () => AudioContext;
  requestFrame: (callback: () => void) => number;
  cancelFrame: (handle: number) => void;
}

export function defaultMicrophonePorts(): MicrophonePorts {
  return {
    store: settingsStore,
    media: () => (typeof navigator === 'undefined' ? undefined : navigator.mediaDevices),
    createAudioContext: () => new AudioContext(),
    requestFrame: (callback) => requestAnimationFrame(callback),
    cancelFrame: (handle) => cancelAnimationFrame(handle),
  };
}

/** The picker's services; tests provide stand-ins. */
export const MicrophonePortsContext = createContext<MicrophonePorts | null>(null);

export function useMicrophonePorts(): MicrophonePorts {
  const given = useContext(MicrophonePortsContext);
  return given ?? defaultPorts();
}

let shared: MicrophonePorts | undefined;
function defaultPorts(): MicrophonePorts {
  shared ??= defaultMicrophonePorts();
  return shared;
}

/** The two entries that only stand for another device. */
const pseudoDevices = new Set(['default', 'communications']);

/** The audio inputs in the browser's order, without the pseudo-devices. */
export function audioInputs(devices: readonly MediaDeviceInfo[]): AudioInput[] {
  return devices
    .filter((d) => d.kind === 'audioinput' && !pseudoDevices.has(d.deviceId))
    .map((d) => ({ deviceId: d.deviceId, label: d.label }));
}

/** The browser gives names only after microphone access was granted. */
export function namesHidden(inputs: readonly AudioInput[]): boolean {
  return inputs.length > 0 && inputs.every((d) => d.label === '');
}

/** The stored choice, when it is one. */
export function asChoice(value: unknown): MicrophoneChoice | null {
  if (value === null || typeof value !== 'object') return null;
  const { deviceId, label } = value as Record<string, unknown>;
  if (typeof deviceId !== 'string' || deviceId === '') return null;
  return { deviceId, label: typeof label === 'string' ? label : '' };
}

/** The loudness the level bar shows, 0 to 1, from 256 time-domain samples (128 is silence). */
export function testLevel(samples: ArrayLike<number>): number {
  return Math.min(1, 6 * signalLevel(samples));
}

/** How long a level test runs by itself. */
export const levelTestMs = 5000;
/** The analyser's window of samples. */
export const levelWindow = 256;

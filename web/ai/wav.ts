// 16 kHz mono 16-bit WAV from a recorded segment, for the services that do not take WebM.

export const wavSampleRate = 16_000;
const headerBytes = 44;

export interface WavFormat {
  /** 1 integer PCM, 3 IEEE float. */
  format: number;
  channels: number;
  sampleRate: number;
  bitsPerSample: number;
}

/** The 44-byte RIFF/WAVE header, numbers low byte first. */
export function writeWavHeader(view: DataView, { format, channels, sampleRate, bitsPerSample }: WavFormat, dataBytes: number): void {
  const ascii = (offset: number, text: string) => {
    for (let i = 0; i < text.length; i++) view.setUint8(offset + i, text.charCodeAt(i));
  };
  const frameBytes = (channels * bitsPerSample) / 8;
  ascii(0, 'RIFF');
  view.setUint32(4, 36 + dataBytes, true);
  ascii(8, 'WAVE');
  ascii(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, format, true);
  view.setUint16(22, channels, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * frameBytes, true);
  view.setUint16(32, frameBytes, true);
  view.setUint16(34, bitsPerSample, true);
  ascii(36, 'data');
  view.setUint32(40, dataBytes, true);
}

/** A RIFF/WAVE file of the samples: clamped to [-1, 1], scaled by 32767 and cut toward zero. */
export function encodeWav(samples: ArrayLike<number>): ArrayBuffer {
  const dataBytes = samples.length * 2;
  const buffer = new ArrayBuffer(headerBytes + dataBytes);
  const view = new DataView(buffer);
  writeWavHeader(view, { format: 1, channels: 1, sampleRate: wavSampleRate, bitsPerSample: 16 }, dataBytes);
  for (let i = 0; i < samples.length; i++) {
    const x = Math.max(-1, Math.min(1, samples[i]));
    view.setInt16(headerBytes + i * 2, Math.trunc(x * 32767), true);
  }
  return buffer;
}

/** The parts of an OfflineAudioContext used here. */
export interface OfflineRenderer {
  decodeAudioData(data: ArrayBuffer): Promise<AudioBuffer>;
  createBufferSource(): AudioBufferSourceNode;
  readonly destination: AudioNode;
  startRendering(): Promise<AudioBuffer>;
}

export type OfflineRendererFactory = (channels: number, length: number, sampleRate: number) => OfflineRenderer;

const platformRenderer: OfflineRendererFactory = (channels, length, sampleRate) =>
  new OfflineAudioContext(channels, length, sampleRate);

/** Decodes the recording, resamples it to 16 kHz, mixes it down to one channel and writes WAV. */
export async function convertToWav(
  recording: Blob,
  createRenderer: OfflineRendererFactory = platformRenderer,
): Promise<Blob> {
  // Decoding through a 16 kHz context resamples to that rate.
  const decoded = await createRenderer(1, 1, wavSampleRate).decodeAudioData(await recording.arrayBuffer());
  const frames = Math.max(1, Math.ceil(decoded.duration * wavSampleRate));
  const mixer = createRenderer(1, frames, wavSampleRate);
  const source = mixer.createBufferSource();
  source.buffer = decoded;
  source.connect(mixer.destination); // a mono destination averages stereo input
  source.start(0);
  const rendered = await mixer.startRendering();
  return new Blob([encodeWav(rendered.getChannelData(0))], { type: 'audio/wav' });
}

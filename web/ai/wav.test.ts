// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { convertToWav, encodeWav, type OfflineRenderer, type OfflineRendererFactory } from './wav';

function header(buffer: ArrayBuffer) {
  const view = new DataView(buffer);
  const ascii = (offset: number) => String.fromCharCode(...new Uint8Array(buffer, offset, 4));
  return {
    riff: ascii(0),
    riffSize: view.getUint32(4, true),
    wave: ascii(8),
    fmt: ascii(12),
    fmtSize: view.getUint32(16, true),
    format: view.getUint16(20, true),
    channels: view.getUint16(22, true),
    rate: view.getUint32(24, true),
    byteRate: view.getUint32(28, true),
    blockAlign: view.getUint16(32, true),
    bits: view.getUint16(34, true),
    data: ascii(36),
    dataSize: view.getUint32(40, true),
  };
}

function samplesOf(buffer: ArrayBuffer): number[] {
  const view = new DataView(buffer);
  const out: number[] = [];
  for (let offset = 44; offset < buffer.byteLength; offset += 2) out.push(view.getInt16(offset, true));
  return out;
}

describe('encodeWav', () => {
  it('writes the 44-byte mono 16 kHz header, low byte first', () => {
    const buffer = encodeWav(new Float32Array(24_000)); // 1.5 s
    expect(buffer.byteLength).toBe(44 + 48_000);
    expect(header(buffer)).toEqual({
      riff: 'RIFF',
      riffSize: 48_036,
      wave: 'WAVE',
      fmt: 'fmt ',
      fmtSize: 16,
      format: 1,
      channels: 1,
      rate: 16_000,
      byteRate: 32_000,
      blockAlign: 2,
      bits: 16,
      data: 'data',
      dataSize: 48_000,
    });
    expect([...new Uint8Array(buffer, 4, 4)]).toEqual([0xa4, 0xbb, 0x00, 0x00]);
  });

  it.each([
    [0, 0],
    [1, 32767],
    [1.5, 32767],
    [-1, -32767],
    [-1.5, -32767],
    [0.5, 16383],
    [-0.5, -16383],
    [0.00002, 0],
    [-0.00004, -1],
  ])('sample %d is written as %d', (x, expected) => {
    expect(samplesOf(encodeWav([x]))).toEqual([expected]);
  });
});

/** A stand-in for the platform's offline rendering that records what it was asked. */
function fakeRenderer(decoded: { duration: number; channels: Float32Array[] }, rendered: Float32Array) {
  const contexts: Array<{ channels: number; length: number; rate: number; started?: number; connected: boolean }> = [];
  const factory: OfflineRendererFactory = (channels, length, rate) => {
    const record = { channels, length, rate, started: undefined as number | undefined, connected: false };
    contexts.push(record);
    const destination = {} as AudioNode;
    const renderer: OfflineRenderer = {
      destination,
      decodeAudioData: async () =>
        ({ duration: decoded.duration, numberOfChannels: decoded.channels.length, getChannelData: (i: number) => decoded.channels[i] }) as unknown as AudioBuffer,
      createBufferSource: () =>
        ({
          buffer: null,
          connect: (node: AudioNode) => {
            record.connected = node === destination;
          },
          start: (when: number) => {
            record.started = when;
          },
        }) as unknown as AudioBufferSourceNode,
      startRendering: async () => ({ getChannelData: () => rendered }) as unknown as AudioBuffer,
    };
    return renderer;
  };
  return { factory, contexts };
}

describe('convertToWav', () => {
  it('renders one channel at 16 kHz with ceil(duration x 16000) frames', async () => {
    const fake = fakeRenderer({ duration: 0.00031, channels: [new Float32Array(5), new Float32Array(5)] }, new Float32Array([0.25, -2, 1]));
    const wav = await convertToWav(new Blob([new Uint8Array([1, 2, 3])], { type: 'audio/webm' }), fake.factory);
    expect(wav.type).toBe('audio/wav');
    expect(fake.contexts.map(({ channels, length, rate }) => [channels, length, rate])).toEqual([
      [1, 1, 16_000],
      [1, 5, 16_000],
    ]);
    expect(fake.contexts[1]).toMatchObject({ connected: true, started: 0 });
    expect(samplesOf(await wav.arrayBuffer())).toEqual([8191, -32767, 32767]);
  });

  it('a recording that decodes to nothing still gives one frame', async () => {
    const fake = fakeRenderer({ duration: 0, channels: [new Float32Array(0)] }, new Float32Array(1));
    const wav = await convertToWav(new Blob([]), fake.factory);
    expect(fake.contexts[1].length).toBe(1);
    expect(header(await wav.arrayBuffer()).dataSize).toBe(2);
  });
});

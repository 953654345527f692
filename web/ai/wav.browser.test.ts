// @vitest-environment node
// convertToWav with the browser's real audio decoding and offline rendering,
// in Debian's Chromium driven by playwright-core.

import { transform } from 'esbuild';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import source from './wav.ts?raw';
import { writeWavHeader } from './wav';

const chromiumPath = '/usr/bin/chromium';

/**
 * A 32-bit float WAV (format 3) of interleaved frames, as a recording stand-in
 * the browser decodes; one character per byte, which crosses into the page far
 * faster than a list of numbers.
 */
function floatWav(rate: number, channels: number[][]): string {
  const frames = channels[0].length;
  const dataBytes = frames * channels.length * 4;
  const view = new DataView(new ArrayBuffer(44 + dataBytes));
  writeWavHeader(view, { format: 3, channels: channels.length, sampleRate: rate, bitsPerSample: 32 }, dataBytes);
  for (let f = 0; f < frames; f++) {
    channels.forEach((samples, c) => view.setFloat32(44 + (f * channels.length + c) * 4, samples[f], true));
  }
  const bytes = new Uint8Array(view.buffer);
  let text = '';
  for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
  return text;
}

const constant = (frames: number, value: number) => new Array<number>(frames).fill(value);

interface Converted {
  header: number[];
  samples: number[];
  type: string;
}

describe('convertToWav in Chromium', () => {
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    const { code } = await transform(source, { loader: 'ts', format: 'iife', globalName: 'wavModule', target: 'chrome102' });
    browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
    page = await browser.newPage();
    await page.addScriptTag({ content: code });
  }, 60_000);

  afterAll(async () => {
    await browser?.close();
  });

  const convert = (bytes: string) =>
    page.evaluate(async (input): Promise<Converted> => {
      const { convertToWav } = (window as unknown as { wavModule: typeof import('./wav') }).wavModule;
      const data = Uint8Array.from(input, (c) => c.charCodeAt(0));
      const wav = await convertToWav(new Blob([data], { type: 'audio/webm' }));
      const buffer = await wav.arrayBuffer();
      const view = new DataView(buffer);
      const samples: number[] = [];
      for (let at = 44; at < buffer.byteLength; at += 2) samples.push(view.getInt16(at, true));
      return { header: [...new Uint8Array(buffer, 0, 44)], samples, type: wav.type };
    }, bytes);

  it('resamples 1.5 s of 44.1 kHz stereo to 24,000 mono samples at 16 kHz, averaging the channels', async () => {
    const frames = 44_100 * 1.5;
    const out = await convert(floatWav(44_100, [constant(frames, 0.5), constant(frames, -0.1)]));
    expect(out.type).toBe('audio/wav');
    const header = new DataView(new Uint8Array(out.header).buffer);
    expect(String.fromCharCode(...out.header.slice(0, 4), ...out.header.slice(8, 16), ...out.header.slice(36, 40))).toBe('RIFFWAVEfmt data');
    expect([4, 16, 24, 28, 40].map((at) => header.getUint32(at, true))).toEqual([48_036, 16, 16_000, 32_000, 48_000]);
    expect([20, 22, 32, 34].map((at) => header.getUint16(at, true))).toEqual([1, 1, 2, 16]);
    expect(out.samples).toHaveLength(24_000);
    // Away from the edges, where the resampler's filter sees the whole constant signal: (0.5 - 0.1) / 2.
    const inner = out.samples.slice(200, -200);
    expect(Math.min(...inner)).toBeGreaterThanOrEqual(6553 - 2);
    expect(Math.max(...inner)).toBeLessThanOrEqual(6553 + 2);
  }, 60_000); // a browser round trip; a busy machine may take seconds

  it.each([
    [1.5, 32767],
    [-1.5, -32767],
  ])('clamps a level of %d to %d', async (level, expected) => {
    const out = await convert(floatWav(16_000, [constant(1600, level)]));
    expect(out.samples).toHaveLength(1600);
    expect(new Set(out.samples.slice(100, -100))).toEqual(new Set([expected]));
  });

  it('fails on data that is no audio', async () => {
    await expect(convert('\x01\x02\x03\x04\x05')).rejects.toThrow(/decode/i);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeFetch, testServices } from './httpFake';
import { TranscriptionError, transcribeAudio } from './stt';

const recording = () => new Blob([new Uint8Array([0x1a, 0x45, 0xdf, 0xa3])], { type: 'audio/webm' });
const wavStandIn = new Blob([new Uint8Array([0x52, 0x49, 0x46, 0x46])], { type: 'audio/wav' });

function setup(...answers: Parameters<typeof fakeFetch>) {
  const f = fakeFetch(...answers);
  const toWav = vi.fn(async () => wavStandIn);
  return { f, toWav, ports: { fetch: f.fetch, services: testServices, toWav } };
}

function formFields(body: unknown): Array<[string, string | { name: string; type: string; size: number }]> {
  const form = body as FormData;
  return [...form.entries()].map(([k, v]) => [k, typeof v === 'string' ? v : { name: (v as File).name, type: v.type, size: v.size }]);
}

describe('transcribeAudio request', () => {
  it.each([
    ['groq', 'https://groq.test/openai/v1/audio/transcriptions', 'whisper-large-v3', 'audio.webm', true],
    ['openai', 'https://openai.test/v1/audio/transcriptions', 'whisper-1', 'audio.webm', true],
    ['openrouter', 'https://openrouter.test/api/v1/audio/transcriptions', 'openai/whisper-large-v3', 'audio.wav', false],
    ['sottovox', 'https://gateway.test/v1/audio/transcriptions', 'openai/whisper-large-v3', 'audio.wav', false],
    ['anthropic', 'https://groq.test/openai/v1/audio/transcriptions', 'whisper-large-v3', 'audio.webm', true],
    ['gemini', 'https://groq.test/openai/v1/audio/transcriptions', 'whisper-large-v3', 'audio.webm', true],
  ])('%s: POST %s with model %s, file %s', async (provider, url, model, fileName, sendsPrompt) => {
    const { f, toWav, ports } = setup({ json: { text: 'hi' } });
    await transcribeAudio(recording(), ' key1 ', provider, 'Vocabulary: Sottovox', ports);
    const [request] = f.requests;
    expect(request.url).toBe(url);
    expect(request.method).toBe('POST');
    expect(request.headers).toEqual([['Authorization', 'Bearer key1']]);
    const isWav = fileName === 'audio.wav';
    expect(toWav).toHaveBeenCalledTimes(isWav ? 1 : 0);
    expect(formFields(request.body)).toEqual([
      ['file', { name: fileName, type: isWav ? 'audio/wav' : 'audio/webm', size: 4 }],
      ['model', model],
      ...(sendsPrompt ? [['prompt', 'Vocabulary: Sottovox']] : []),
    ]);
  });

  it.each([['groq'], ['openai']])('%s sends no prompt field for an empty prompt', async (provider) => {
    const { f, ports } = setup({ json: { text: '' } });
    await transcribeAudio(recording(), 'k', provider, '', ports);
    expect(formFields(f.requests[0].body).map(([k]) => k)).toEqual(['file', 'model']);
  });

  it('defaults to groq without a prompt', async () => {
    const { f, ports } = setup({ json: { text: '' } });
    await transcribeAudio(recording(), 'k', undefined, undefined, ports);
    expect(f.requests[0].url).toBe('https://groq.test/openai/v1/audio/transcriptions');
    expect(formFields(f.requests[0].body).map(([k]) => k)).toEqual(['file', 'model']);
  });
});

describe('transcribeAudio answers', () => {
  it.each([
    ['the text untrimmed', { json: { text: ' Hello there. ' } }, ' Hello there. '],
    ['"" without a text field', { json: { x_groq: {} } }, ''],
    ['"" for a text that is not text', { json: { text: 42 } }, ''],
  ])('answers %s', async (_name, answer, expected) => {
    expect(await transcribeAudio(recording(), 'k', 'groq', '', setup(answer).ports)).toBe(expected);
  });

  it.each([
    ['a 401 with the service message', { status: 401, json: { error: { message: 'Invalid API Key' } } }, 'Invalid API Key', 401],
    ['a 500 with an HTML body', { status: 500, text: '<html><body>Bad gateway</body></html>' }, 'Speech recognition error 500', 500],
    ['a 402 without a message', { status: 402, json: { error: {} } }, 'Speech recognition error 402', 402],
    ['a 503 with an empty message', { status: 503, json: { error: { message: '' } } }, 'Speech recognition error 503', 503],
  ])('fails with TranscriptionError on %s', async (_name, answer, message, status) => {
    const failure = await transcribeAudio(recording(), 'k', 'openai', '', setup(answer).ports).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TranscriptionError);
    expect(failure).toMatchObject({ message, status });
  });

  it.each([
    ['invalid JSON of a 2xx answer', { text: 'not json' }, SyntaxError],
    ['a dropped connection', { fail: new TypeError('Failed to fetch') }, TypeError],
  ] as const)('passes %s through', async (_name, answer, kind) => {
    const failure = await transcribeAudio(recording(), 'k', 'groq', '', setup(answer).ports).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(kind);
    expect(failure).not.toBeInstanceOf(TranscriptionError);
  });

  it('passes an undecodable recording through without a request', async () => {
    const { f, ports } = setup({ json: { text: 'x' } });
    ports.toWav.mockRejectedValueOnce(new DOMException('Unable to decode audio data', 'EncodingError'));
    await expect(transcribeAudio(recording(), 'k', 'openrouter', '', ports)).rejects.toThrow('Unable to decode audio data');
    expect(f.requests).toHaveLength(0);
  });

  describe('time limit', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it('fails an answer that never comes after the transcription limit, as an ordinary failure', async () => {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      const { f, ports } = setup('never');
      const settled = transcribeAudio(recording(), 'k', 'groq', '', ports).catch((e: unknown) => e);
      await vi.advanceTimersByTimeAsync(119_999);
      expect(f.requests[0].signal?.aborted).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      const failure = await settled;
      expect(failure).not.toBeInstanceOf(TranscriptionError);
      expect(failure).toMatchObject({ name: 'RequestTimeoutError', message: 'The service did not answer within 120 seconds' });
      expect(f.requests[0].signal?.aborted).toBe(true);
    });
  });
});

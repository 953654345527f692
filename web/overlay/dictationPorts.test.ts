import { afterEach, describe, expect, test, vi } from 'vitest';
import { openFramedCapture } from './dictationPorts';

afterEach(() => {
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

class FakeFrameContext {
  state = 'running';
  close(): Promise<void> {
    this.state = 'closed';
    return Promise.resolve();
  }
}

/** Gives every frame put into the page a microphone and an audio context of its own, as the engine does. */
function framesWithMedia(getUserMedia: () => Promise<MediaStream>) {
  const requests: Array<{ frame: Node; constraints: MediaStreamConstraints }> = [];
  const append = document.body.appendChild.bind(document.body);
  vi.spyOn(document.body, 'appendChild').mockImplementation(<T extends Node>(node: T): T => {
    append(node);
    const view = (node as unknown as HTMLIFrameElement).contentWindow as unknown as Record<string, unknown> & { navigator: object };
    Object.defineProperty(view.navigator, 'mediaDevices', {
      value: {
        getUserMedia: (constraints: MediaStreamConstraints) => {
          requests.push({ frame: node, constraints });
          return getUserMedia();
        },
      },
    });
    view.AudioContext = FakeFrameContext;
    return node;
  });
  return requests;
}

describe('a capture in a frame of its own', () => {
  test('opens the microphone from a hidden frame, and its release stops the tracks, closes the context and removes the frame', async () => {
    const track = { stopped: false, stop: () => void (track.stopped = true) };
    const requests = framesWithMedia(async () => ({ getTracks: () => [track] }) as unknown as MediaStream);
    const capture = await openFramedCapture(document, { audio: { echoCancellation: false } });
    const frames = [...document.querySelectorAll('iframe')];
    expect(frames.map((f) => f.hidden)).toEqual([true]);
    expect(requests).toEqual([{ frame: frames[0], constraints: { audio: { echoCancellation: false } } }]);
    const context = capture.createAudioContext();
    expect(context).toBeInstanceOf(FakeFrameContext);

    capture.release();
    expect(track.stopped).toBe(true);
    expect(context.state).toBe('closed');
    expect(document.querySelectorAll('iframe')).toHaveLength(0);
  });

  test('a microphone that cannot be opened fails with its error and leaves no frame behind', async () => {
    const refused = new DOMException('Permission denied', 'NotAllowedError');
    framesWithMedia(() => Promise.reject(refused));
    await expect(openFramedCapture(document, { audio: {} })).rejects.toBe(refused);
    expect(document.querySelectorAll('iframe')).toHaveLength(0);
  });
});

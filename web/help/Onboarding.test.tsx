import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { watchKeyLeaks, type KeyLeakWatch } from '../settings/testing/keyLeaks';
import type { BridgeEvent } from '../shell/bridge';
import type { ListenPageEvent } from '../shell/settingsRegistry';
import { memoryStore, type MemoryStore } from '../shell/testing/memoryStore';
import { Onboarding } from './Onboarding';
import { createLevelMeter } from './onboarding/levelMeter';
import type { LevelSource, OnboardingPorts } from './onboarding/ports';


interface Stand {
  ports: OnboardingPorts;
  store: MemoryStore;
  saved: Array<[string, string]>;
  checked: string[];
  opened: string[];
  frames: Array<() => void>;
  /** The sample frames the microphone gives, one per display frame. */
  microphone: { frames: Uint8Array[]; opened: number; closed: number };
  fire(name: string, payload: unknown): void;
  listeners(): number;
  finished: Array<string | null>;
}

function stand({
  storedKey = '',
  check = () => Promise.resolve(),
  save = () => Promise.resolve(),
  micFails = false,
}: {
  storedKey?: string;
  check?: (key: string) => Promise<void>;
  save?: (key: string) => Promise<void>;
  micFails?: boolean;
} = {}): Stand {
  const store = memoryStore();
  const saved: Array<[string, string]> = [];
  const checked: string[] = [];
  const opened: string[] = [];
  const frames: Array<() => void> = [];
  const microphone = { frames: [] as Uint8Array[], opened: 0, closed: 0 };
  const handlers = new Map<string, Set<(e: BridgeEvent<unknown>) => void>>();
  const listen = ((name: string, handler: (e: BridgeEvent<unknown>) => void) => {
    const set = handlers.get(name) ?? new Set();
    handlers.set(name, set);
    set.add(handler);
    return Promise.resolve(() => void set.delete(handler));
  }) as ListenPageEvent;
  const ports: OnboardingPorts = {
    store,
    readApiKey: (provider) => Promise.resolve(provider === 'groq' ? storedKey : ''),
    saveApiKey: async (provider, key) => {
      await save(key);
      saved.push([provider, key]);
    },
    listen,
    openUrl: (address) => {
      opened.push(address);
      return Promise.resolve();
    },
    checkGroqKey: (key) => {
      checked.push(key);
      return check(key);
    },
    openMicrophone: () => {
      if (micFails) return Promise.reject(new DOMException('Permission denied', 'NotAllowedError'));
      microphone.opened += 1;
      let i = 0;
      const source: LevelSource = {
        read: (samples) => samples.set(microphone.frames[Math.min(i++, microphone.frames.length - 1)] ?? silence),
        close: () => void (microphone.closed += 1),
      };
      return Promise.resolve(source);
    },
    requestFrame: (step) => frames.push(step),
    cancelFrame: () => undefined,
  };
  const finished: Array<string | null> = [];
  return {
    ports,
    store,
    saved,
    checked,
    opened,
    frames,
    microphone,
    finished,
    fire: (name, payload) => act(() => handlers.get(name)?.forEach((h) => h({ event: name, payload }))),
    listeners: () => [...handlers.values()].reduce((n, s) => n + s.size, 0),
  };
}

const silence = new Uint8Array(256).fill(128);
/** A frame whose rms is 0.25: (160 - 128) / 128. */
const loud = new Uint8Array(256).fill(160);
/** A frame just at the threshold (rms 0.046875): not counted. */
const quiet = new Uint8Array(256).fill(134);

const settle = () =>
  act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });

async function show(s: Stand, language: 'en' | 'de' = 'en') {
  render(<Onboarding language={language} hotkeyLabel="F8" onFinish={(key) => s.finished.push(key)} ports={s.ports} />);
  await settle();
}

const button = (selector: string) => document.querySelector(`[${selector}]`) as HTMLButtonElement | null;
const footer = () =>
  Array.from(document.querySelectorAll('footer button'))
    .filter((b) => !b.classList.contains('invisible'))
    .map((b) => b.textContent);
const step = () => Number(document.querySelector('[data-onboarding]')!.getAttribute('data-step'));
const keyInput = () => screen.getByLabelText('Groq API key') as HTMLInputElement;
const next = () => act(() => void fireEvent.click(button('data-next')!));

async function toStep(_s: Stand, n: number) {
  while (step() < n) {
    if (step() === 1 && button('data-next')!.disabled) fireEvent.click(button('data-later')!);
    else await next();
  }
  await settle();
  expect(step()).toBe(n);
}

let leaks: KeyLeakWatch;
beforeEach(() => {
  leaks = watchKeyLeaks();
});

afterEach(() => {
  cleanup();
  leaks.stop();
  vi.restoreAllMocks();
});

describe('the key check', () => {
  const refusal = (status: number) => () => Promise.reject(new Error(`HTTP ${status}`));
  it.each([
    ['200: stored and "ok"', {}, 'ok', [['groq', 'gsk_good']]],
    ['401: "doesn\'t work", nothing stored', { check: refusal(401) }, 'error', []],
    ['a network failure: "doesn\'t work", nothing stored', { check: () => Promise.reject(new TypeError('Failed to fetch')) }, 'error', []],
    ['a failed save: "doesn\'t work"', { save: () => Promise.reject(new Error('keyring locked')) }, 'error', []],
  ] as const)('%s', async (_name, options, result, saved) => {
    const s = stand(options);
    await show(s);
    await toStep(s, 1);
    fireEvent.change(keyInput(), { target: { value: '  gsk_good ' } });
    fireEvent.keyDown(keyInput(), { key: 'Enter' });
    await settle();
    expect(s.checked).toEqual(['gsk_good']);
    expect(s.saved).toEqual(saved);
    expect(document.querySelector('[data-key-result]')!.getAttribute('data-key-result')).toBe(result);
    expect(button('data-next')!.disabled).toBe(result !== 'ok');
    if (result === 'ok') {
      expect(document.querySelector('[data-key-result]')!.textContent).toBe('✓ Key works and is saved.');
    } else {
      expect(screen.getByRole('alert').textContent).toBe("This key doesn't work. Please check it was copied completely.");
      // Typing after an error returns the check to "idle".
      fireEvent.change(keyInput(), { target: { value: 'gsk_goo' } });
      expect(document.querySelector('[data-key-result]')).toBeNull();
    }
    expect(leaks.seen()).not.toContain('gsk_good');
  });

  it('masks the key field and keeps it from the browser\'s form memory; "Verify" waits for a key', async () => {
    const s = stand();
    await show(s);
    await toStep(s, 1);
    expect(keyInput().type).toBe('password');
    expect(keyInput().getAttribute('autocomplete')).toBe('off');
    expect(keyInput().placeholder).toBe('gsk_...');
    expect(button('data-verify')!.disabled).toBe(true);
    fireEvent.change(keyInput(), { target: { value: '   ' } });
    expect(button('data-verify')!.disabled).toBe(true);
  });

  it('"Checking …" while the check runs', async () => {
    let answer: () => void = () => undefined;
    const s = stand({ check: () => new Promise<void>((resolve) => (answer = resolve)) });
    await show(s);
    await toStep(s, 1);
    fireEvent.change(keyInput(), { target: { value: 'gsk_1' } });
    fireEvent.click(button('data-verify')!);
    await settle();
    expect(button('data-verify')!.textContent).toBe('Checking …');
    expect(button('data-verify')!.disabled).toBe(true);
    answer();
    await settle();
    expect(button('data-verify')!.textContent).toBe('Verify');
  });

  it('shows "already saved" for a stored key only while no key was verified in this run', async () => {
    const s = stand({ storedKey: 'gsk_stored' });
    await show(s);
    await toStep(s, 1);
    expect(screen.getByText('A key is already saved. You can continue.')).toBeTruthy();
    expect(button('data-next')!.disabled).toBe(false);
    expect(button('data-later')).toBeNull();

    const fresh = stand();
    cleanup();
    await show(fresh);
    await toStep(fresh, 1);
    fireEvent.change(keyInput(), { target: { value: 'gsk_new' } });
    fireEvent.click(button('data-verify')!);
    await settle();
    await next();
    await act(() => void fireEvent.click(button('data-back')!));
    // Back on step 1 after verifying: the instructions stay, with the line that the key works.
    expect(screen.queryByText('A key is already saved. You can continue.')).toBeNull();
    expect(document.querySelector('[data-key-result="ok"]')).not.toBeNull();
  });

  it('opens Groq\'s key page through the URL opener', async () => {
    const s = stand();
    await show(s);
    await toStep(s, 1);
    fireEvent.click(button('data-key-page')!);
    expect(s.opened).toEqual(['https://console.groq.com/keys']);
    expect(button('data-key-page')!.textContent).toBe('console.groq.com/keys ↗');
  });
});

describe('the footer', () => {
  it.each([
    [0, false, ['Get started →']],
    [1, false, ['← Back', 'Later', 'Next →']],
    [1, true, ['← Back', 'Next →']],
    [2, false, ['← Back', 'Next →']],
    [3, false, ['← Back', 'Practice later', 'Next →']],
    [4, false, ['← Back', 'Done, start talking']],
  ])('step %i (key stored: %s): %j', async (n, hasKey, buttons) => {
    const s = stand({ storedKey: hasKey ? 'gsk_stored' : '' });
    await show(s);
    await toStep(s, n);
    expect(footer()).toEqual(buttons);
    expect(button('data-skip') !== null).toBe(n <= 3);
    const dots = Array.from(document.querySelectorAll('[data-step-dot]'));
    expect(dots.map((d) => d.getAttribute('data-step-dot'))).toEqual(
      [0, 1, 2, 3, 4].map((i) => (i < n ? 'done' : i === n ? 'current' : 'later')),
    );
    expect(dots[n].getAttribute('aria-label')).toBe(`Step ${n + 1} of 5`);
  });

  it('"Back" on step 0 is hidden but keeps its place', async () => {
    const s = stand();
    await show(s);
    const back = button('data-back')!;
    expect(back.classList.contains('invisible')).toBe(true);
    expect(back.disabled).toBe(true);
    expect(back.parentElement!.firstElementChild).toBe(back);
  });

  it('"Next" on step 1 waits for a key; "Later" goes to the microphone test', async () => {
    const s = stand();
    await show(s);
    await toStep(s, 1);
    expect(button('data-next')!.disabled).toBe(true);
    fireEvent.click(button('data-later')!);
    expect(step()).toBe(2);
  });

  it('speaks German', async () => {
    const s = stand();
    await show(s, 'de');
    expect(screen.getByRole('heading').textContent).toBe('Willkommen bei Sottovox');
    expect(footer()).toEqual(['Los geht’s →']);
    expect(button('data-skip')!.textContent).toBe('Überspringen');
    expect(document.querySelector('[data-step-dot]')!.getAttribute('aria-label')).toBe('Schritt 1 von 5');
  });
});

describe('the microphone test', () => {
  it('the level meter: rms above 0.05 counts, the ninth such frame is "heard", frames need not be consecutive', () => {
    const meter = createLevelMeter();
    const readings = [loud, silence, loud, quiet, loud, loud, loud, loud, silence, loud, loud, loud].map((f) => meter(f));
    expect(readings.map((r) => r.heard)).toEqual([false, false, false, false, false, false, false, false, false, false, false, true]);
    expect(readings[0].level).toBe(1);
    expect(readings[1].level).toBe(0);
    expect(readings[3].level).toBeCloseTo(0.28125, 6);
  });

  it('reaches "heard" on the ninth loud frame; leaving the step stops it and shows the last state', async () => {
    const s = stand({ storedKey: 'gsk_1' });
    await show(s);
    await toStep(s, 2);
    s.microphone.frames = [...Array(8).fill(loud), silence, loud];
    fireEvent.click(button('data-test-microphone')!);
    await settle();
    const runFrames = async (n: number) => {
      for (let i = 0; i < n; i++) act(() => s.frames.shift()!());
    };
    await runFrames(8);
    expect(document.querySelector('[data-mic-test]')!.getAttribute('data-mic-test')).toBe('listening');
    expect(screen.getByText('Listening … say something.')).toBeTruthy();
    expect(document.querySelector('[data-level]')!.getAttribute('data-level')).toBe('100');
    await runFrames(2);
    expect(document.querySelector('[data-mic-test]')!.getAttribute('data-mic-test')).toBe('heard');
    expect(screen.getByText(/Perfect, we can hear you\./).textContent).toBe('✓ Perfect, we can hear you.');

    await next();
    expect(s.microphone.closed).toBe(1);
    await act(() => void fireEvent.click(button('data-back')!));
    expect(document.querySelector('[data-mic-test]')!.getAttribute('data-mic-test')).toBe('heard');
    expect(document.querySelector('[data-level]')!.getAttribute('data-level')).toBe('0');
  });

  it('leaving step 2 while listening offers the test again', async () => {
    const s = stand({ storedKey: 'gsk_1' });
    await show(s);
    await toStep(s, 2);
    s.microphone.frames = [silence];
    fireEvent.click(button('data-test-microphone')!);
    await settle();
    expect(document.querySelector('[data-mic-test]')!.getAttribute('data-mic-test')).toBe('listening');
    await act(() => void fireEvent.click(button('data-back')!));
    await next();
    expect(s.microphone.closed).toBe(1);
    expect(button('data-test-microphone')).not.toBeNull();
  });

  it('no microphone access: the desktop\'s sound settings are named, and the user can go on', async () => {
    const s = stand({ storedKey: 'gsk_1', micFails: true });
    await show(s, 'de');
    await toStep(s, 2);
    fireEvent.click(button('data-test-microphone')!);
    await settle();
    const hint = screen.getByRole('alert').textContent!;
    expect(hint).toContain('Toneinstellungen deines Desktops');
    expect(hint).not.toMatch(/Windows/);
    expect(button('data-next')!.disabled).toBe(false);
  });
});

describe('the practice step', () => {
  it('focuses its text field, marks a held dictation "Hold" and a hands-free one "Tap", and listens only while shown', async () => {
    const s = stand({ storedKey: 'gsk_1' });
    await show(s);
    await toStep(s, 3);
    expect(document.activeElement).toBe(document.querySelector('[data-practice-field]'));
    await waitFor(() => expect(s.listeners()).toBe(2));
    const done = (which: string) => document.querySelector(`[data-practice="${which}"] [data-check-item]`)!.getAttribute('data-check-item');

    s.fire('dictation-finished', { text: 'Hello, this is a test' });
    expect([done('hold'), done('tap')]).toEqual(['done', 'open']);

    s.fire('recording-state', { state: 'handsfree' });
    expect(document.querySelector('[data-hands-free]')!.textContent).toBe(
      '● Hands-free running … press the key again when done. Esc discards.',
    );
    s.fire('dictation-finished', { text: 'A few sentences.' });
    expect([done('hold'), done('tap')]).toEqual(['done', 'done']);
    expect(document.querySelector('[data-hands-free]')).toBeNull();
    expect(footer()).toEqual(['← Back', 'Next →']);

    await next();
    expect(s.listeners()).toBe(0);
  });

  it('warns without a key', async () => {
    const s = stand();
    await show(s);
    await toStep(s, 3);
    expect(screen.getByRole('alert').textContent).toBe(
      'Without an API key nothing can be transcribed. Go back one step or skip practice.',
    );
  });
});

describe('finishing', () => {
  it('"Done" stores the flag and passes the key verified in this run', async () => {
    const s = stand();
    await show(s);
    await toStep(s, 1);
    fireEvent.change(keyInput(), { target: { value: 'gsk_verified' } });
    fireEvent.click(button('data-verify')!);
    await settle();
    await toStep(s, 4);
    fireEvent.click(button('data-done')!);
    await settle();
    expect(s.store.saves.at(-1)).toEqual({ 'has-completed-onboarding': true });
    expect(s.finished).toEqual(['gsk_verified']);
  });

  it('"Skip" on step 0 stores the flag and passes no key, also with a key stored before', async () => {
    const s = stand({ storedKey: 'gsk_stored' });
    await show(s);
    fireEvent.click(button('data-skip')!);
    await settle();
    expect(s.store.data.get('has-completed-onboarding')).toBe(true);
    expect(s.finished).toEqual([null]);
  });

  it('"Skip" during the microphone test stops it', async () => {
    const s = stand({ storedKey: 'gsk_1' });
    await show(s);
    await toStep(s, 2);
    fireEvent.click(button('data-test-microphone')!);
    await settle();
    fireEvent.click(button('data-skip')!);
    await settle();
    expect(s.microphone.closed).toBe(1);
    expect(s.finished).toEqual([null]);
  });
});

import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeMedia, goTo, openSettings, settle } from './testing';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const activation = { mode: 'hybrid', tapThresholdMs: 1200, holdLatchMs: 0, modifierLatchMs: 500 };
const field = (name: string) => document.querySelector(`[data-field="${name}"]`)!;
const select = (name: string) => field(name).querySelector('select')!;
const options = (name: string) => Array.from(select(name).options).map((o) => o.textContent);

async function change(element: Element, value: string) {
  await act(async () => void fireEvent.change(element, { target: { value } }));
  await settle();
}

async function click(element: Element) {
  await act(async () => void fireEvent.click(element));
  await settle();
}

describe('the activation fields', () => {
  it.each([
    [
      'en',
      ['0.4 s', '0.7 s', '1.0 s', '1.2 s', '1.5 s', '2.0 s'],
      ['Off', '3 s', '5 s', '10 s', '15 s', '20 s', '30 s', '60 s'],
      ['Off', '0.3 s', '0.5 s', '0.8 s', '1.2 s', '2.0 s'],
    ],
    [
      'de',
      ['0,4 s', '0,7 s', '1,0 s', '1,2 s', '1,5 s', '2,0 s'],
      ['Aus', '3 s', '5 s', '10 s', '15 s', '20 s', '30 s', '60 s'],
      ['Aus', '0,3 s', '0,5 s', '0,8 s', '1,2 s', '2,0 s'],
    ],
  ] as const)('in "%s": a stored 1200 ms tap threshold is an extra choice between 1.0 s and 1.5 s and stays selected', async (lang, tap, hold, modifier) => {
    await openSettings({ 'activation-settings': activation }, lang);
    expect(options('tapThresholdMs')).toEqual(tap);
    expect(select('tapThresholdMs').value).toBe('1200');
    expect(options('holdLatchMs')).toEqual(hold);
    expect(select('holdLatchMs').value).toBe('0');
    expect(options('modifierLatchMs')).toEqual(modifier);
  });

  it('shows a hold latch outside the list with its own decimals (1.5 s) and a modifier latch already listed once', async () => {
    await openSettings({ 'activation-settings': { ...activation, holdLatchMs: 1500, modifierLatchMs: 300 } });
    expect(options('holdLatchMs')).toEqual(['Off', '1.5 s', '3 s', '5 s', '10 s', '15 s', '20 s', '30 s', '60 s']);
    expect(options('modifierLatchMs')).toEqual(['Off', '0.3 s', '0.5 s', '0.8 s', '1.2 s', '2.0 s']);
  });

  it('a choice changes that one field of the record as stored now', async () => {
    const w = await openSettings({ 'activation-settings': activation });
    // Stored meanwhile by another writer: the change keeps it.
    w.ports.store.data.set('activation-settings', { ...activation, holdLatchMs: 5000 });
    await change(select('tapThresholdMs'), '1500');
    expect(w.ports.store.data.get('activation-settings')).toEqual({ mode: 'hybrid', tapThresholdMs: 1500, holdLatchMs: 5000, modifierLatchMs: 500 });
    expect(select('tapThresholdMs').value).toBe('1500');
    expect(options('tapThresholdMs')).toEqual(['0.4 s', '0.7 s', '1.0 s', '1.5 s', '2.0 s']);
  });

  it('in mode "hold" the fold-out is absent and the Esc sentence stays; a mode click stores the mode', async () => {
    const w = await openSettings({ 'activation-settings': { ...activation, mode: 'hold' } });
    const modes = within(screen.getByRole('radiogroup', { name: 'Activation mode' })).getAllByRole('radio');
    expect(modes.map((m) => [m.textContent, m.getAttribute('aria-checked')])).toEqual([
      ['Tap & holdRecommendedHold = talk while pressed · Tap = hands-free until next press', 'false'],
      ['Hold onlyClassic push-to-talk: every press ends on release', 'true'],
    ]);
    expect(document.querySelector('[data-block="activation-advanced"]')).toBeNull();
    expect(screen.getByText('Esc').parentElement!.textContent).toBe(
      'While hands-free runs, Esc discards the recording. Hands-free stops automatically after 30 minutes.',
    );
    await click(modes[0]);
    expect(w.ports.store.data.get('activation-settings')).toEqual({ ...activation, mode: 'hybrid' });
    const advanced = document.querySelector<HTMLDetailsElement>('[data-block="activation-advanced"]')!;
    expect(advanced.tagName).toBe('DETAILS');
    expect(advanced.open).toBe(false);
  });

  it.each([
    ['F8', true],
    ['CommandOrControl+Space', false],
  ])('with the hotkey %s the modifier-latch label is dimmed: %s', async (hotkey, dimmed) => {
    await openSettings({ 'global-shortcut': hotkey, 'activation-settings': activation });
    const labelElement = field('modifierLatchMs').querySelector('label')!;
    expect(labelElement.getAttribute('data-dimmed') === 'true').toBe(dimmed);
    expect(labelElement.textContent).toBe(
      dimmed ? 'Release the main key, keep holding the modifierOnly for combinations such as Ctrl+Space.' : 'Release the main key, keep holding the modifier',
    );
    expect(select('modifierLatchMs').disabled).toBe(false);
  });

  it('says the dimmed label in German', async () => {
    await openSettings({ 'activation-settings': activation }, 'de');
    expect(field('modifierLatchMs').querySelector('label')!.textContent).toBe(
      'Haupttaste loslassen, Zusatztaste weiter haltenNur bei Kombinationen wie Strg+Leertaste.',
    );
  });
});

describe('the overlay looks', () => {
  it('opacity 0.8 shows 80 % and the slider at 80; moving it to 35 stores 0.35 and broadcasts it', async () => {
    const w = await openSettings();
    const slider = field('overlay-opacity').querySelector('input')!;
    expect(field('overlay-opacity').querySelector('[data-value="opacity"]')!.textContent).toBe('80 %');
    expect(slider.value).toBe('80');
    expect([slider.min, slider.max, slider.step]).toEqual(['10', '100', '5']);
    await change(slider, '35');
    expect(w.ports.store.data.get('overlay-opacity')).toBe(0.35);
    expect(w.ports.emitted.filter((e) => e.name === 'overlay-opacity-changed').map((e) => e.payload)).toEqual([{ value: 0.35 }]);
    expect(field('overlay-opacity').querySelector('[data-value="opacity"]')!.textContent).toBe('35 %');
  });

  it('lists the six positions in the interface language; "free" without a point starts a placement and offers the drag button', async () => {
    const w = await openSettings({}, 'de');
    expect(options('overlay-position')).toEqual([
      'Unten mittig (Standard)',
      'Oben mittig',
      'Linker Rand',
      'Rechter Rand',
      'Am Programm, in dem ich arbeite',
      'Frei (ziehen und merken)',
    ]);
    expect(document.querySelector('[data-action="place-overlay"]')).toBeNull();
    await change(select('overlay-position'), 'free');
    expect(w.ports.store.data.get('overlay-position')).toEqual({ mode: 'free' });
    expect(w.ports.emitted.map((e) => e.name)).toEqual(['overlay-position-changed', 'overlay-placement']);
    const place = document.querySelector('[data-action="place-overlay"]')!;
    expect(place.textContent).toBe('Overlay an seine Stelle ziehen …');
    await click(place);
    expect(w.ports.emitted.map((e) => e.name)).toEqual(['overlay-position-changed', 'overlay-placement', 'overlay-placement']);
  });

  it('"Animation only" switches all six parts off; a checkbox flips one part; "Everything" switches all six on', async () => {
    const w = await openSettings();
    await click(document.querySelector('[data-action="no-elements"]')!);
    const off = { frame: false, status: false, timer: false, hints: false, target: false, warning: false };
    const on = { frame: true, status: true, timer: true, hints: true, target: true, warning: true };
    expect(w.ports.store.data.get('overlay-elements')).toEqual(off);
    await click(document.querySelector('[data-element="timer"]')!);
    expect(w.ports.store.data.get('overlay-elements')).toEqual({ ...off, timer: true });
    expect(screen.getByLabelText('Hands-free dot & timer')).toHaveProperty('checked', true);
    await click(screen.getByRole('button', { name: 'Everything' }));
    expect(w.ports.store.data.get('overlay-elements')).toEqual(on);
    expect(w.ports.emitted.filter((e) => e.name === 'overlay-elements-changed').map((e) => e.payload)).toEqual([
      { value: off },
      { value: { ...off, timer: true } },
      { value: on },
    ]);
    const boxes = Array.from(document.querySelectorAll<HTMLInputElement>('[data-element]'));
    expect(boxes.map((b) => [b.dataset.element, b.checked])).toEqual([
      ['frame', true],
      ['status', true],
      ['timer', true],
      ['hints', true],
      ['target', true],
      ['warning', true],
    ]);
  });

  it('checks the style of "visualizer-style" (an unknown one reads as wave) and a click stores and broadcasts the new one', async () => {
    const w = await openSettings({ 'visualizer-style': 'sparkles' }, 'de');
    const group = screen.getByRole('radiogroup', { name: 'Visualisierungsstil' });
    const checked = () => within(group).getAllByRole('radio').filter((r) => r.getAttribute('aria-checked') === 'true').map((r) => r.textContent);
    expect(within(group).getAllByRole('radio')).toHaveLength(10);
    expect(checked()).toEqual(['Synaptische Welle']);
    await click(within(group).getByText('LED-Pegel'));
    expect(checked()).toEqual(['LED-Pegel']);
    expect(w.ports.store.data.get('visualizer-style')).toBe('led');
    expect(w.ports.emitted.filter((e) => e.name === 'visualizer-changed').map((e) => e.payload)).toEqual([{ value: 'led' }]);
  });

  it('starts with both fold-outs closed, also after another section was shown', async () => {
    await openSettings();
    const folded = () => Array.from(document.querySelectorAll<HTMLDetailsElement>('details')).map((d) => [d.dataset.block, d.open]);
    expect(folded()).toEqual([
      ['activation-advanced', false],
      ['overlay-advanced', false],
    ]);
    document.querySelectorAll('details').forEach((d) => (d.open = true));
    await goTo('AI provider');
    await goTo('Recording');
    expect(folded()).toEqual([
      ['activation-advanced', false],
      ['overlay-advanced', false],
    ]);
  });

  it('"Advanced: keyboard & voice shortcuts" opens the section "toggles"', async () => {
    await openSettings();
    await click(document.querySelector('[data-action="open-shortcuts"]')!);
    expect(document.querySelector('[data-section-page]')!.getAttribute('data-section-page')).toBe('toggles');
  });
});

describe('the microphone picker', () => {
  const devices = [
    { deviceId: 'default', label: 'Default' },
    { deviceId: 'communications', label: 'Communications' },
    { deviceId: 'usb', label: 'USB Headset' },
    { deviceId: 'cam', label: 'Webcam Mic' },
    { deviceId: 'speaker', label: 'Speakers', kind: 'audiooutput' as MediaDeviceKind },
  ];
  const picker = () => screen.getByRole('combobox', { name: /^(Microphone|Mikrofon)$/ }) as HTMLSelectElement;
  const entries = () => Array.from(picker().options).map((o) => o.textContent);

  it('before access numbers the nameless inputs without the pseudo-devices and offers "Show microphone names", which reveals them', async () => {
    const w = await openSettings({}, 'en', fakeMedia(devices));
    expect(entries()).toEqual(['System default', 'Microphone 1', 'Microphone 2']);
    const show = screen.getByRole('button', { name: 'Show microphone names' });
    await click(show);
    expect(w.media.opened.map((o) => [o.constraints, o.stopped()])).toEqual([[{ audio: true }, true]]);
    expect(entries()).toEqual(['System default', 'USB Headset', 'Webcam Mic']);
    expect(screen.queryByRole('button', { name: 'Show microphone names' })).toBeNull();
  });

  it('says its texts in German', async () => {
    await openSettings({}, 'de', fakeMedia(devices));
    expect(entries()).toEqual(['Systemstandard', 'Mikrofon 1', 'Mikrofon 2']);
    expect(screen.getByRole('button', { name: 'Mikrofonnamen anzeigen' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Testen' })).toBeTruthy();
    expect(screen.getByText('Ist das gewählte Mikrofon abgesteckt, wird das Standardmikrofon des Systems genutzt.')).toBeTruthy();
  });

  it('keeps a chosen microphone that is not connected selected and stored; choosing stores the id with its name; the default entry deletes it', async () => {
    const media = fakeMedia(devices);
    media.granted = true;
    const w = await openSettings({ microphone: { deviceId: 'gone', label: 'Old USB' } }, 'en', media);
    expect(entries()).toEqual(['System default', 'USB Headset', 'Webcam Mic', 'Chosen microphone (not connected)']);
    expect(picker().value).toBe('gone');
    expect(w.ports.store.data.get('microphone')).toEqual({ deviceId: 'gone', label: 'Old USB' });
    await change(picker(), 'cam');
    expect(w.ports.store.data.get('microphone')).toEqual({ deviceId: 'cam', label: 'Webcam Mic' });
    expect(entries()).toEqual(['System default', 'USB Headset', 'Webcam Mic']);
    await change(picker(), '');
    expect(w.ports.store.data.has('microphone')).toBe(false);
    expect(w.ports.store.log.slice(-2)).toEqual(['delete:microphone', 'save']);
  });

  it('follows the device-change notification', async () => {
    const media = fakeMedia([{ deviceId: 'usb', label: 'USB Headset' }]);
    media.granted = true;
    await openSettings({}, 'en', media);
    media.devices = [...media.devices, { deviceId: 'dock', label: 'Dock Mic' }];
    await act(async () => media.fireDeviceChange());
    await settle();
    expect(entries()).toEqual(['System default', 'USB Headset', 'Dock Mic']);
  });

  it('the level test opens the chosen device exactly, shows the level and stops by itself after 5 s', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const media = fakeMedia(devices);
    const w = await openSettings({ microphone: { deviceId: 'usb', label: '' } }, 'en', media);
    await click(screen.getByRole('button', { name: 'Test' }));
    expect(media.opened.map((o) => o.constraints)).toEqual([{ audio: { deviceId: { exact: 'usb' } } }]);
    expect(w.audio.contexts.map((c) => c.fftSize)).toEqual([256]);
    // Each sample 16 away from silence: 6 x 16/128 = 75 %.
    w.audio.sample = 144;
    await act(async () => w.audio.runFrames());
    const bar = screen.getByRole('progressbar', { name: 'Input level' });
    expect(bar.getAttribute('aria-valuenow')).toBe('75');
    w.audio.sample = 200;
    await act(async () => w.audio.runFrames());
    expect(bar.getAttribute('aria-valuenow')).toBe('100');
    // Access was granted: the names are shown now.
    expect(entries()).toEqual(['System default', 'USB Headset', 'Webcam Mic']);
    expect(screen.getByRole('button', { name: 'Stop' })).toBeTruthy();
    await act(async () => void vi.advanceTimersByTime(4999));
    expect(screen.queryByRole('progressbar')).not.toBeNull();
    await act(async () => void vi.advanceTimersByTime(1));
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(media.opened[0].stopped()).toBe(true);
    expect(w.audio.contexts[0].closed).toBe(true);
    expect(w.audio.frames.size).toBe(0);
    expect(screen.getByRole('button', { name: 'Test' })).toBeTruthy();
  });

  it('Stop and leaving the page end a running test; a device that cannot be opened shows nothing', async () => {
    const media = fakeMedia(devices);
    const w = await openSettings({}, 'en', media);
    await click(screen.getByRole('button', { name: 'Test' }));
    expect(media.opened.map((o) => o.constraints)).toEqual([{ audio: true }]);
    await click(screen.getByRole('button', { name: 'Stop' }));
    expect(media.opened[0].stopped()).toBe(true);
    expect(screen.queryByRole('progressbar')).toBeNull();

    await click(screen.getByRole('button', { name: 'Test' }));
    await goTo('AI provider');
    expect(media.opened[1].stopped()).toBe(true);
    expect(w.audio.contexts.map((c) => c.closed)).toEqual([true, true]);

    await goTo('Recording');
    media.failure = new Error('NotReadableError');
    await click(screen.getByRole('button', { name: 'Test' }));
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByRole('button', { name: 'Test' })).toBeTruthy();
  });
});

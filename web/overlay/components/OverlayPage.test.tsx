// The overlay page on its real runtime, against the stand-in shell: start-up, listeners, looks,
// placement and a key press reach the back end and the screen as they should.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBridge } from '../../shell/bridge';
import { installDragRegions } from '../../shell/dragRegions';
import { I18nProvider } from '../../shell/i18n';
import { pageBridge, settle, standIn } from '../../shell/testing/harness';
import type { StandInHub } from '../../shell/testing/standInShell';
import { createOverlayRuntime } from '../startupRuntime';
import { recordingContext, type RecordingContext } from '../visualizerTesting';
import { OverlayPage } from './OverlayPage';

let hub: StandInHub;
let ctx: RecordingContext;
let dragged = 0;
let removeDragRegions: () => void;

async function flush() {
  await act(async () => {
    await settle(60);
  });
}

async function open(settings: Record<string, unknown> = {}, label = 'main') {
  const disk = Object.fromEntries(Object.entries(settings).map(([k, v]) => [k, { value: v }]));
  hub = standIn({ disk: { 'settings.json': { 'has-completed-onboarding': { value: true }, ...disk } } });
  hub.handle('position_overlay', (a) => (a.mode === 'top' || a.mode === 'left' || a.mode === 'right' ? a.mode : 'bottom'));
  hub.handle('begin_overlay_placement', () => null);
  hub.handle('end_overlay_placement', () => [640, 900]);
  hub.handle('update_hotkey', () => null);
  hub.handle('update_feature_shortcut', () => null);
  hub.handle('secret_get', () => null);
  hub.handle('foreground_app', () => ({ exe: 'slack.exe', title: 'Slack', hwnd: 77 }));
  const bridge = pageBridge(hub, label);
  setBridge(bridge);
  const runtime = createOverlayRuntime(bridge);
  const view = render(
    <I18nProvider ports={{ languageTag: () => 'en-US', translatePage: () => () => undefined }}>
      <OverlayPage runtime={runtime} />
    </I18nProvider>,
  );
  await flush();
  return { runtime, root: view.container.querySelector('[data-page="overlay"]') as HTMLElement };
}

const box = () => document.querySelector('[data-overlay="box"]') as HTMLElement;

beforeEach(() => {
  ctx = recordingContext();
  dragged = 0;
  // The page shell's one drag-region listener, as the page installs it.
  removeDragRegions = installDragRegions(document, async () => void dragged++);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation((() => ctx) as never);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  removeDragRegions();
  cleanup();
  setBridge(undefined);
  vi.restoreAllMocks();
});

describe('OverlayPage in window "main"', () => {
  it('syncs the stored push-to-talk key, reads its stored look and position, and rests with "Ready..."', async () => {
    const { root } = await open({ 'global-shortcut': 'Ctrl+Alt+D', 'overlay-opacity': 0.5, 'overlay-position': { mode: 'top' } });
    expect(hub.callsOf('update_hotkey').map((c) => c.args)).toEqual([{ newShortcut: 'Ctrl+Alt+D' }]);
    expect(root.dataset.side).toBe('top');
    expect(root.getAttribute('translate')).toBe('no');
    expect(root.style.paddingTop).toBe('24px');
    expect(box().style.background).toBe('rgba(0, 0, 0, 0.5)');
    expect(screen.getByText('Ready...')).toBeTruthy();
    // The idle line on the canvas.
    expect(ctx.ops('stroke').at(-1)).toMatchObject({ strokeStyle: 'rgba(0, 255, 255, 0.3)', lineWidth: 2 });
  });

  it('shows its texts in German', async () => {
    await open({ 'app-language': 'de' });
    expect(screen.getByText('Bereit …')).toBeTruthy();
  });

  it('follows the settings window: opacity, parts and position', async () => {
    const { root } = await open();
    act(() => {
      hub.deliver('overlay-opacity-changed', { value: 0.3 });
      hub.deliver('overlay-elements-changed', { value: { status: false, frame: false } });
      hub.deliver('overlay-position-changed', { value: { mode: 'right' } });
    });
    await flush();
    expect(box().style.padding).toBe('4px');
    expect(box().style.background).toBe('transparent');
    expect(screen.queryByText('Ready...')).toBeNull();
    expect(root.dataset.side).toBe('right');
    expect(root.style.alignItems).toBe('flex-end');
  });

  it('interactive placement: the frame, "Done", the free position stored and taken back', async () => {
    const { root } = await open();
    act(() => hub.deliver('overlay-placement', {}));
    await flush();
    expect(screen.getByText('Drag the overlay where you want it.')).toBeTruthy();
    expect(box()).toBeNull();
    expect(hub.calls.map((c) => c.name).filter((n) => n.endsWith('overlay_placement') || n === 'position_overlay')).toEqual([
      'position_overlay',
      'begin_overlay_placement',
    ]);
    fireEvent.mouseDown(screen.getByText('Drag the overlay where you want it.'), { button: 0 });
    fireEvent.mouseDown(screen.getByText('Done'), { button: 0 });
    expect(dragged).toBe(1);
    fireEvent.click(screen.getByText('Done'));
    await flush();
    expect(hub.store('settings.json').get('overlay-position')).toEqual({ value: { mode: 'free', x: 640, y: 900 } });
    expect(hub.emitted.filter((e) => e.name === 'overlay-position-changed').map((e) => e.payload)).toEqual([
      { value: { mode: 'free', x: 640, y: 900 } },
    ]);
    expect(box()).not.toBeNull();
    expect(root.dataset.side).toBe('bottom');
  });

  it('a key press places the overlay at the stored position and shows it; a failing microphone shows the error', async () => {
    await open({ 'overlay-position': { mode: 'free', x: 5, y: 6 } });
    act(() => hub.deliver('hotkey-pressed'));
    await flush();
    expect(hub.callsOf('foreground_app')).toHaveLength(1);
    expect(hub.callsOf('position_overlay').map((c) => c.args)).toEqual([{ mode: 'free', x: 5, y: 6 }]);
    expect(hub.callsOf('plugin:window|show')).toHaveLength(1);
    // jsdom has no microphone: the start fails and says so in the box.
    expect(screen.getByText(/^Error: /)).toBeTruthy();
  });
});

describe('OverlayPage in another window', () => {
  it('runs no start-up and hears no back-end keys, but follows the looks', async () => {
    await open({ 'global-shortcut': 'F9', 'overlay-opacity': 0.5 }, 'overlay-2');
    expect(hub.callsOf('update_hotkey')).toEqual([]);
    expect(box().style.background).toBe('rgba(0, 0, 0, 0.8)');
    act(() => {
      hub.deliver('hotkey-pressed');
      hub.deliver('overlay-opacity-changed', { value: 0.6 });
    });
    await flush();
    expect(hub.callsOf('foreground_app')).toEqual([]);
    expect(box().style.background).toBe('rgba(0, 0, 0, 0.6)');
  });
});

import { describe, expect, it, vi } from 'vitest';
import { BRIDGE_UNAVAILABLE, createWebChannelBridge, type ShellGlobals } from './bridge';
import { fakeWindow, pageBridge, settle, standIn } from './testing/harness';
import { createPageWindow, FOCUS_CHANGED_EVENT } from './window';

describe('bridge over the web channel', () => {
  it('queues calls made before the channel is up and answers each in its own promise', async () => {
    const hub = standIn();
    hub.handle('echo', (args) => args);
    hub.handle('boom', () => {
      throw 'Overlay window not found';
    });
    const bridge = pageBridge(hub, 'main');
    const results = await Promise.allSettled([
      bridge.invoke('echo', { newShortcut: 'F9' }),
      bridge.invoke('boom'),
      bridge.invoke('echo', { id: 2 }),
    ]);
    expect(results).toEqual([
      { status: 'fulfilled', value: { newShortcut: 'F9' } },
      // The rejection is the error text itself, not an Error wrapping it.
      { status: 'rejected', reason: 'Overlay window not found' },
      { status: 'fulfilled', value: { id: 2 } },
    ]);
    expect(hub.calls.map((c) => c.name)).toEqual(['echo', 'boom', 'echo']);
  });

  it('rejects an unknown command with the shell text and sends no-argument calls as {}', async () => {
    const hub = standIn();
    const bridge = pageBridge(hub, 'settings');
    await expect(bridge.invoke('nope')).rejects.toBe('Command nope not found');
    expect(hub.calls[0]).toEqual({ label: 'settings', name: 'nope', args: {} });
  });

  it('rejects every call when the page runs outside the shell', async () => {
    const win = fakeWindow();
    const bridge = createWebChannelBridge(win);
    expect(bridge.label).toBeUndefined();
    await expect(bridge.invoke('is_store_package')).rejects.toBe(BRIDGE_UNAVAILABLE);
    await expect(bridge.emit('x', 1)).rejects.toBe(BRIDGE_UNAVAILABLE);
  });

  it('waits for the load event when qwebchannel.js arrives late', async () => {
    const hub = standIn();
    const loadHandlers: Array<() => void> = [];
    const win = {
      document: { readyState: 'loading' },
      addEventListener: (_: string, fn: () => void) => loadHandlers.push(fn),
    } as unknown as Window & ShellGlobals;
    const bridge = createWebChannelBridge(win);
    hub.handle('ping', () => 'pong');
    const answer = bridge.invoke('ping');
    hub.attach(win, 'main');
    loadHandlers.forEach((fn) => fn());
    await expect(answer).resolves.toBe('pong');
  });

  it('broadcasts reach every window, the sender included, and unsubscribing stops delivery', async () => {
    const hub = standIn();
    const settings = pageBridge(hub, 'settings');
    const overlay = pageBridge(hub, 'main');
    const heard: string[] = [];
    const stopSettings = await settings.listen('app-language-changed', (e) => heard.push(`settings:${e.payload}`));
    await overlay.listen('app-language-changed', (e) => heard.push(`main:${e.payload}`));
    await settings.emit('app-language-changed', 'de');
    await settle();
    expect(heard.sort()).toEqual(['main:de', 'settings:de']);
    stopSettings();
    await settings.emit('app-language-changed', 'en');
    await settle();
    expect(heard.filter((h) => h.endsWith('en'))).toEqual(['main:en']);
    expect(hub.emitted).toEqual([
      { from: 'settings', name: 'app-language-changed', payload: 'de' },
      { from: 'settings', name: 'app-language-changed', payload: 'en' },
    ]);
  });

  it('delivers back-end events to one label only and hands the handler {payload}', async () => {
    const hub = standIn();
    const answer = pageBridge(hub, 'answer');
    const overlay = pageBridge(hub, 'main');
    const onAnswer = vi.fn();
    const onOverlay = vi.fn();
    await answer.listen('answer-close-requested', onAnswer);
    await overlay.listen('answer-close-requested', onOverlay);
    await settle();
    hub.deliver('answer-close-requested', null, 'answer');
    expect(onAnswer).toHaveBeenCalledWith({ event: 'answer-close-requested', payload: null });
    expect(onOverlay).not.toHaveBeenCalled();
  });

  it('hands an event to every subscriber when one of them throws, and reports the failure', async () => {
    const hub = standIn();
    const win = fakeWindow();
    const reported: unknown[] = [];
    (win as unknown as { reportError: (e: unknown) => void }).reportError = (e) => reported.push(e);
    hub.attach(win, 'main');
    const bridge = createWebChannelBridge(win);
    const heard: string[] = [];
    await bridge.listen('overlay-position-changed', () => {
      throw new Error('first listener broke');
    });
    await bridge.listen('overlay-position-changed', (e) => heard.push(String((e.payload as { value: string }).value)));
    await settle();
    hub.deliver('overlay-position-changed', { value: 'top' }, 'main');
    expect(heard).toEqual(['top']);
    expect(reported).toEqual([new Error('first listener broke')]);
  });

  it('rejects arguments that cannot become JSON without calling the shell', async () => {
    const hub = standIn();
    const bridge = pageBridge(hub, 'main');
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(bridge.invoke('type_text', cyclic)).rejects.toMatch(/^Arguments of type_text are not JSON/);
    expect(hub.calls).toEqual([]);
  });
});

describe('the page window', () => {
  it('knows its label without a call and throws outside the shell', () => {
    const hub = standIn();
    const inside = createPageWindow(() => pageBridge(hub, 'answer'));
    expect(inside.label).toBe('answer');
    const outside = createPageWindow(() => createWebChannelBridge(fakeWindow()));
    expect(() => outside.label).toThrow(/does not run in the Sottovox shell/);
  });

  it('operates only its own window through the window service', async () => {
    const hub = standIn();
    const bridge = pageBridge(hub, 'answer');
    const other = pageBridge(hub, 'settings');
    void other;
    const win = createPageWindow(() => bridge);
    await win.show();
    await win.setSkipTaskbar(true);
    await win.minimize();
    expect(await win.isMinimized()).toBe(true);
    await win.hide();
    expect(hub.calls.map((c) => [c.label, c.name, c.args])).toEqual([
      ['answer', 'plugin:window|show', {}],
      ['answer', 'plugin:window|set_skip_taskbar', { skip: true }],
      ['answer', 'plugin:window|minimize', {}],
      ['answer', 'plugin:window|is_minimized', {}],
      ['answer', 'plugin:window|hide', {}],
    ]);
    const focus: boolean[] = [];
    await win.onFocusChanged((f) => focus.push(f));
    await settle();
    hub.deliver(FOCUS_CHANGED_EVENT, false, 'answer');
    hub.deliver(FOCUS_CHANGED_EVENT, true, 'settings');
    expect(focus).toEqual([false]);
  });
});

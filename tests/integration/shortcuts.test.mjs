// Global shortcuts, the modifier query and the overlay's placement and window commands in the
// real program: keys pressed through XTest (xdotool), events seen by a page, windows as the
// desktop shows them.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Program, bridgeCall, sleep, waitFor } from './lib/program.mjs';
import { activeWindow, info, inputShapeRectangles, property, tool } from './lib/x11.mjs';

// Records the shortcut events a page receives, from its channel transport, leaving the page's
// own receiver in place; answers whether the page had connected its bridge. The page must not be
// used for bridgeCall afterwards (that replaces the transport's receiver).
const PROBE = `(() => {
  const t = qt.webChannelTransport;
  window.__shortcutEvents = [];
  const own = t.onmessage;
  t.onmessage = (m) => {
    const message = typeof m.data === 'string' ? JSON.parse(m.data) : m.data;
    const name = message && message.args && message.args[0];
    if (typeof name === 'string' && /hotkey/.test(name)) window.__shortcutEvents.push([name, JSON.parse(message.args[1])]);
    return own && own.call(t, m);
  };
  return typeof own === 'function';
})()`;

async function workArea() {
  const out = await tool('xprop', ['-root', '_NET_WORKAREA']);
  const [x, y, w, h] = out.split('=')[1].split(',').slice(0, 4).map((s) => Number(s.trim()));
  const screen = (await tool('xdpyinfo', [])).match(/dimensions:\s+(\d+)x(\d+)/).slice(1).map(Number);
  // One screen: the window manager's work area cut to the screen.
  const L = Math.max(0, x), T = Math.max(0, y);
  return { L, T, R: Math.min(screen[0], x + w), B: Math.min(screen[1], y + h) };
}

const half = (v) => Math.trunc(v / 2);

describe('global shortcuts and the overlay window', () => {
  let program;
  let windows;
  let pages;
  const call = (name, args) => bridgeCall(pages.settings.client, name, args);
  const events = () => pages.answer.client.evaluate('window.__shortcutEvents');
  const clearEvents = () => pages.answer.client.evaluate('window.__shortcutEvents = []');
  const waitEvents = (what, n) => waitFor(what, async () => ((await events()).length >= n ? events() : null));

  before(async () => {
    program = await Program.start();
    windows = await program.windows();
    pages = await program.pages();
    // The answer page connects its bridge once it has started; a probe put in before that would
    // be replaced by the page's own receiver.
    await waitFor('the answer page connected', () => pages.answer.client.evaluate('!!qt.webChannelTransport.onmessage'));
    assert.equal(await pages.answer.client.evaluate(PROBE), true);
    // Its subscription to the bridge's events reaches the program a moment later, and an event
    // sent before that is not delivered to it: send a probe event until one arrives.
    await waitFor('events delivered to the answer page', async () => {
      await call('plugin:event|emit', { event: 'hotkey-probe' });
      await sleep(200);
      return (await events()).some(([name]) => name === 'hotkey-probe');
    });
    await clearEvents();
    // The overlay page binds its stored push-to-talk key (F8 when none is stored) once it loads.
    assert.deepEqual(await call('update_hotkey', { newShortcut: 'F8' }), { ok: true, value: null });
  });

  after(async () => {
    await tool('xdotool', ['keyup', 'F8', 'ctrl', 'shift', 'alt', 'k', 'g']).catch(() => {});
    await program?.kill();
  });

  it('sends one "hotkey-pressed" for a held key, and "hotkey-released" once it is up', async () => {
    await clearEvents();
    await tool('xdotool', ['keydown', 'F8']);
    try {
      await waitEvents('"hotkey-pressed"', 1);
      await sleep(900); // past the keyboard's auto-repeat delay
      assert.deepEqual(await events(), [['hotkey-pressed', null]]);
    } finally {
      await tool('xdotool', ['keyup', 'F8']);
    }
    await waitEvents('"hotkey-released"', 2);
    await sleep(200);
    assert.deepEqual(await events(), [['hotkey-pressed', null], ['hotkey-released', null]]);
  });

  it('fires a modifier combination, also with Num Lock on', async () => {
    assert.deepEqual(await call('update_hotkey', { newShortcut: 'CommandOrControl+Shift+KeyK' }), { ok: true, value: null });
    try {
      await clearEvents();
      await tool('xdotool', ['key', 'F8']);
      await tool('xdotool', ['key', 'ctrl+k']);
      await tool('xdotool', ['key', 'Num_Lock']);
      await tool('xdotool', ['keydown', 'ctrl+shift+k']);
      try {
        await waitEvents('"hotkey-pressed"', 1);
      } finally {
        await tool('xdotool', ['keyup', 'k', 'shift', 'ctrl']);
      }
      await waitEvents('"hotkey-released"', 2);
      await sleep(200);
      assert.deepEqual(await events(), [['hotkey-pressed', null], ['hotkey-released', null]]);
    } finally {
      await tool('xdotool', ['key', 'Num_Lock']);
      await call('update_hotkey', { newShortcut: 'F8' });
    }
  });

  it('sends "feature-hotkey-pressed" with the feature id on press and nothing on release', async () => {
    assert.deepEqual(await call('update_feature_shortcut', { id: 'toggle_grammar', newShortcut: 'Alt+KeyG' }), {
      ok: true,
      value: null,
    });
    try {
      await clearEvents();
      await tool('xdotool', ['keydown', 'alt+g']);
      try {
        await waitEvents('"feature-hotkey-pressed"', 1);
      } finally {
        await tool('xdotool', ['keyup', 'g', 'alt']);
      }
      await sleep(400);
      assert.deepEqual(await events(), [['feature-hotkey-pressed', 'toggle_grammar']]);
    } finally {
      await call('update_feature_shortcut', { id: 'toggle_grammar', newShortcut: 'none' });
    }
  });

  it('refuses a shortcut text that does not parse, naming the problem', async () => {
    assert.deepEqual(await call('update_feature_shortcut', { id: 'toggle_emojis', newShortcut: 'Ctrl+Nope' }), {
      ok: false,
      value: 'Invalid shortcut: unknown key "Nope"',
    });
  });

  it('answers modifiers_held from the keys held now', async () => {
    await tool('xdotool', ['keydown', 'Control_R']);
    try {
      assert.deepEqual(await call('modifiers_held', { modifiers: ['ctrl'] }), { ok: true, value: true });
      assert.deepEqual(await call('modifiers_held', { modifiers: ['ctrl', 'shift'] }), { ok: true, value: false });
    } finally {
      await tool('xdotool', ['keyup', 'Control_R']);
    }
    assert.deepEqual(await call('modifiers_held', { modifiers: ['ctrl'] }), { ok: true, value: false });
  });

  for (const [mode, side, place] of [
    ['bottom', 'bottom', ({ L, R, B }, w, h) => [L + half(R - L - w), B - h]],
    ['top', 'top', ({ L, R, T }, w) => [L + half(R - L - w), T + 8]],
    ['left', 'left', ({ L, T, B }, w, h) => [L + 8, T + half(B - T - h)]],
    ['right', 'right', ({ R, T, B }, w, h) => [R - w - 8, T + half(B - T - h)]],
  ]) {
    it(`places "main" for "${mode}" in the work area and answers "${side}"`, async () => {
      const area = await workArea();
      const { width, height } = await info(windows.main);
      assert.deepEqual(await call('position_overlay', { mode }), { ok: true, value: side });
      const [x, y] = place(area, width, height);
      await waitFor(`"main" at ${x},${y}`, async () => {
        const g = await info(windows.main);
        return g.x === x && g.y === y;
      }, { timeoutMs: 5000 });
    });
  }

  it('places "main" at a free point on the screen and clamps it into the work area', async () => {
    // The point counts only when the overlay's centre there lies on a monitor.
    const { L, T, R, B } = await workArea();
    const { width, height } = await info(windows.main);
    assert.deepEqual(await call('position_overlay', { mode: 'free', x: L + 100, y: T }), { ok: true, value: 'top' });
    await waitFor('"main" at the free point', async () => {
      const g = await info(windows.main);
      return g.x === L + 100 && g.y === T;
    }, { timeoutMs: 5000 });
    assert.deepEqual(await call('position_overlay', { mode: 'free', x: R - 300, y: B - 300 }), { ok: true, value: 'bottom' });
    await waitFor('"main" clamped', async () => {
      const g = await info(windows.main);
      return g.x === R - width && g.y === B - height;
    }, { timeoutMs: 5000 });
  });

  it('expand_overlay makes "main" shown, clickable and focused; collapse_overlay makes it click-through and hides it', async () => {
    assert.deepEqual(await call('expand_overlay'), { ok: true, value: null });
    await waitFor('"main" shown, taking input and focused', async () =>
      (await info(windows.main)).mapState === 'IsViewable' &&
      (await inputShapeRectangles(windows.main)) > 0 &&
      (await activeWindow()) === windows.main,
    );
    assert.match(await property(windows.main, 'WM_HINTS'), /Client accepts input or input focus: True/);

    assert.deepEqual(await call('collapse_overlay'), { ok: true, value: null });
    await waitFor('"main" hidden and click-through', async () =>
      (await info(windows.main)).mapState !== 'IsViewable' && (await inputShapeRectangles(windows.main)) === 0,
    );
    assert.match(await property(windows.main, 'WM_HINTS'), /Client accepts input or input focus: False/);
  });

  it('end_overlay_placement answers the position and leaves "main" click-through', async () => {
    assert.deepEqual(await call('begin_overlay_placement'), { ok: true, value: null });
    await waitFor('"main" shown', async () => (await info(windows.main)).mapState === 'IsViewable');
    const g = await info(windows.main);
    assert.deepEqual(await call('end_overlay_placement', { keepVisible: true }), { ok: true, value: [g.x, g.y] });
    await waitFor('"main" click-through but shown', async () =>
      (await inputShapeRectangles(windows.main)) === 0 && (await info(windows.main)).mapState === 'IsViewable',
    );
    assert.deepEqual(await call('end_overlay_placement', {}), { ok: true, value: [g.x, g.y] });
    await waitFor('"main" hidden', async () => (await info(windows.main)).mapState !== 'IsViewable');
  });
});

// What a user sees after start: the settings window shown and focused, the overlay and the
// answer window hidden, each window with its defined properties, and every page served by the
// program itself.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Program, bridgeCall, sleep, waitFor } from './lib/program.mjs';
import fs from 'node:fs';
import path from 'node:path';
import { activeWindow, info, inputShapeRectangles, netWmStates, property, screenImage } from './lib/x11.mjs';

describe('start-up', () => {
  let program;
  let windows;
  let pages;

  before(async () => {
    // A fake microphone: the permission check decides, not a prompt.
    program = await Program.start({ env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream' } });
    windows = await program.windows();
    pages = await program.pages();
  });

  after(async () => {
    await program?.kill();
  });

  it('shows and focuses "settings" and keeps "main" and "answer" hidden', async () => {
    assert.equal((await info(windows.settings)).mapState, 'IsViewable');
    assert.equal((await info(windows.main)).mapState, 'IsUnMapped');
    assert.equal((await info(windows.answer)).mapState, 'IsUnMapped');
    // The window manager hands the focus over on its own schedule.
    await waitFor('"settings" focused', async () => (await activeWindow()) === windows.settings, { timeoutMs: 10000 });
    await waitFor('the settings page focused', () => pages.settings.client.evaluate('document.hasFocus()'), {
      timeoutMs: 10000,
    });
  });

  it('loads every window\'s page from the program\'s own scheme', () => {
    for (const label of ['main', 'settings', 'answer']) {
      assert.equal(pages[label].url, 'sottovox://localhost/index.html', label);
    }
  });

  const expected = [
    // label, title, size, frame, above, skip taskbar, accepts focus
    ['main', 'Sottovox', [440, 560], false, true, false, false],
    ['settings', 'Settings', [900, 700], true, false, false, true],
    ['answer', 'Sottovox', [520, 380], false, true, true, true],
  ];
  for (const [label, title, [width, height], framed, above, skipTaskbar, focusable] of expected) {
    it(`gives "${label}" its title, size, frame and window-manager states`, async () => {
      assert.equal(await property(windows[label], '_NET_WM_NAME'), `_NET_WM_NAME(UTF8_STRING) = "${title}"`);
      const geometry = await info(windows[label]);
      assert.deepEqual([geometry.width, geometry.height], [width, height]);
      const motif = await property(windows[label], '_MOTIF_WM_HINTS');
      // Flag 0x2 says the decorations field is set; 0 there means no frame at all.
      const fields = motif.split('=')[1]?.split(',').map((s) => Number(s.trim())) ?? [];
      assert.equal(!((fields[0] & 2) && fields[2] === 0), framed, `frame of ${label}: ${motif}`);
      const states = await netWmStates(windows[label]);
      assert.equal(states.includes('_NET_WM_STATE_ABOVE'), above, `above: ${states}`);
      assert.equal(states.includes('_NET_WM_STATE_SKIP_TASKBAR'), skipTaskbar, `skip taskbar: ${states}`);
      const hints = await property(windows[label], 'WM_HINTS');
      assert.match(hints, new RegExp(`Client accepts input or input focus: ${focusable ? 'True' : 'False'}`));
    });
  }

  it('lets clicks pass through "main" and keeps input on the other windows', async () => {
    assert.equal(await inputShapeRectangles(windows.main), 0);
    assert.ok((await inputShapeRectangles(windows.settings)) > 0);
  });

  it('keeps "answer" at least 320 x 200 and the others without a minimum', async () => {
    assert.match(await property(windows.answer, 'WM_NORMAL_HINTS'), /minimum size: 320 by 200/);
    assert.doesNotMatch(await property(windows.settings, 'WM_NORMAL_HINTS'), /minimum size/);
  });

  it('centres "settings" on the screen', async () => {
    const g = await info(windows.settings);
    assert.ok(Math.abs(g.x + g.width / 2 - 960) <= 40, `x ${g.x}`);
    assert.ok(Math.abs(g.y + g.height / 2 - 540) <= 40, `y ${g.y}`);
  });

  it('places "main" at the bottom centre, 40 px above the screen\'s bottom edge', async () => {
    const g = await info(windows.main);
    assert.deepEqual([g.x, g.y], [(1920 - 440) / 2, 1080 - 560 - 40]);
  });

  it('serves the pages with their content types and the page shell for unknown paths', async () => {
    const { client } = pages.settings;
    const { frameTree } = await client.send('Page.getResourceTree');
    assert.equal(frameTree.frame.mimeType, 'text/html');
    const types = new Map(frameTree.resources.map((r) => [r.url.replace(/.*\./, '.'), r.mimeType]));
    assert.equal(types.get('.js'), 'text/javascript');
    assert.equal(types.get('.css'), 'text/css');
    const shell = await client.evaluate(`new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.onload = () => resolve({
        shell: frame.contentDocument.documentElement.outerHTML.includes('id="root"'),
        // Only a window's own top document talks to the program.
        bridge: 'QWebChannel' in frame.contentWindow || '__SOTTOVOX__' in frame.contentWindow,
      });
      frame.src = '/no/such/page';
      document.body.append(frame);
    })`);
    assert.deepEqual(shell, { shell: true, bridge: false });
  });

  it('keeps every window on the program\'s own pages', async () => {
    const { client } = pages.answer;
    assert.equal(await client.evaluate('window.open("https://example.com/") === null'), true);
    await client.evaluate('location.href = "https://example.com/"; true');
    await sleep(1000);
    assert.equal(await client.evaluate('location.href'), 'sottovox://localhost/index.html');
  });

  it('grants the microphone to the overlay\'s and the settings window\'s pages only', async () => {
    const ask = `navigator.mediaDevices.getUserMedia({ audio: true }).then(
      (stream) => { stream.getTracks().forEach((t) => t.stop()); return 'granted'; },
      (error) => error.name)`;
    assert.equal(await pages.main.client.evaluate(ask), 'granted');
    assert.equal(await pages.settings.client.evaluate(ask), 'granted');
    assert.equal(await pages.answer.client.evaluate(ask), 'NotAllowedError');
    const camera = `navigator.mediaDevices.getUserMedia({ video: true }).then(() => 'granted', (e) => e.name)`;
    assert.notEqual(await pages.main.client.evaluate(camera), 'granted');
  });

  it('answers the program\'s commands, refuses ungranted service commands and unknown names', async () => {
    // Last: the test's own channel client takes the answer page's transport over.
    const { client } = pages.answer;
    assert.deepEqual(await bridgeCall(client, 'is_store_package'), { ok: true, value: false });
    assert.deepEqual(await bridgeCall(client, 'no_such_command'), {
      ok: false,
      value: 'Command no_such_command not found',
    });
    assert.deepEqual(await bridgeCall(client, 'plugin:window|set_focus'), {
      ok: false,
      value: 'Command plugin:window|set_focus not allowed by ACL',
    });
  });

  it('chooses its rendering path once and says so', () => {
    const lines = program.output.split('\n').filter((line) => line.startsWith('Rendering: '));
    assert.equal(lines.length, 1, program.output);
    if (process.env.SOTTOVOX_RENDERING === 'opengl') {
      assert.equal(lines[0], 'Rendering: OpenGL scene graph (set by SOTTOVOX_RENDERING)');
    } else {
      // The sessions' display draws OpenGL with Mesa's llvmpipe, on the CPU.
      assert.match(lines[0], /^Rendering: software scene graph \(the OpenGL renderer "llvmpipe[^"]*" is a software rasterizer\)$/);
    }
  });

  it('shows the overlay translucent under the compositor: the desktop shows through all but its box', async () => {
    // At the screen's top left, where no other window lies; the idle box at the bottom centre.
    const [width, height] = [440, 560];
    const behind = await screenImage(0, 0, width, height);
    const level = (rgb) => rgb.reduce((a, b) => a + b, 0) / 3;
    assert.ok(level(behind.at(200, 280)) > 40, `the desktop behind is too dark to tell: ${behind.at(200, 280)}`);
    // Last on this page: the test's own channel client takes the overlay page's transport over.
    const { client } = pages.main;
    assert.equal((await bridgeCall(client, 'position_overlay', { mode: 'free', x: 0, y: 0 })).ok, true);
    assert.equal((await bridgeCall(client, 'plugin:window|show')).ok, true);
    await waitFor('"main" shown', async () => (await info(windows.main)).mapState === 'IsViewable');
    const box = await client.evaluate(`(() => {
      const r = document.querySelector('[data-overlay="box"]').getBoundingClientRect();
      return { left: Math.round(r.left), top: Math.round(r.top), height: Math.round(r.height) };
    })()`);
    const inside = [box.left + 5, box.top + Math.round(box.height / 2)];
    let shown;
    await waitFor('the box drawn', async () => {
      shown = await screenImage(0, 0, width, height);
      return level(shown.at(...inside)) < level(behind.at(...inside)) / 2;
    }, { timeoutMs: 10000 });
    if (process.env.SV_SCREENSHOT_DIR) {
      const name = `overlay-${process.env.SOTTOVOX_RENDERING || 'auto'}.png`;
      fs.writeFileSync(path.join(process.env.SV_SCREENSHOT_DIR, name), shown.png());
    }
    // Away from the box and its glow the window adds nothing to the desktop.
    for (const [x, y] of [[10, 10], [width - 10, 10], [10, box.top - 40], [width - 10, height - 10], [width / 2, 100]]) {
      const [a, b] = [shown.at(x, y), behind.at(x, y)];
      assert.ok(a.every((v, i) => Math.abs(v - b[i]) <= 2), `at ${x},${y}: ${a} over ${b}`);
    }
    // The box's black background at 80 % lets a fifth of the desktop through.
    const [a, b] = [shown.at(...inside), behind.at(...inside)];
    assert.ok(a.every((v, i) => Math.abs(v - 0.2 * b[i]) <= 6), `in the box: ${a} over ${b}`);
  });
});

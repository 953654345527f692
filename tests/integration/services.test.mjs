// The shell's services in the real program: one store state for every window, file access within
// the local data folder, the permission check, the URL opener with its link handler in the pages,
// and a restart that leaves exactly one running instance.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { BIN, Program, bridgeCall, sleep, waitFor } from './lib/program.mjs';
import { activeWindow, info, netWmStates, tool } from './lib/x11.mjs';

const IDENTIFIER = 'com.kelvara.sottovox';
const SESSION = process.env.SV_SESSION_DIR;
const CONFIG = path.join(process.env.XDG_CONFIG_HOME, IDENTIFIER);
const DATA = path.join(process.env.XDG_DATA_HOME, IDENTIFIER);
const RECORD = path.join(SESSION, 'opened-urls.txt');

// The program's processes of this session (other sessions run the same executable side by side).
function instances() {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`) !== fs.realpathSync(BIN)) continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environ.includes(`SV_SESSION_DIR=${SESSION}`)) found.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

const recorded = () => (fs.existsSync(RECORD) ? fs.readFileSync(RECORD, 'utf8').split('\n').filter(Boolean) : []);

describe('shell services', () => {
  let program;
  let pages;
  let windows;
  // A call that is never answered fails the test instead of holding it.
  const call = (label, name, args) =>
    Promise.race([
      bridgeCall(pages[label].client, name, args),
      sleep(15000).then(() => {
        throw new Error(`${name} from "${label}" was not answered`);
      }),
    ]);

  before(async () => {
    program = await Program.start({ env: { SOTTOVOX_OPENER_RECORD: RECORD } });
    windows = await program.windows();
    pages = await program.pages();
  });

  after(async () => {
    await program?.kill();
    for (const pid of instances()) process.kill(pid, 'SIGKILL');
  });

  it('shares one store state between windows; only save writes the file', async () => {
    assert.deepEqual(await call('main', 'plugin:store|load', { path: 'integration.json' }), { ok: true, value: null });
    await call('main', 'plugin:store|set', { path: 'integration.json', key: 'shared', value: { value: 42 } });
    assert.deepEqual(await call('settings', 'plugin:store|get', { path: 'integration.json', key: 'shared' }), {
      ok: true,
      value: { exists: true, value: { value: 42 } },
    });
    assert.equal(fs.existsSync(path.join(CONFIG, 'integration.json')), false);
    assert.deepEqual(await call('answer', 'plugin:store|save', { path: 'integration.json' }), { ok: true, value: null });
    assert.deepEqual(JSON.parse(fs.readFileSync(path.join(CONFIG, 'integration.json'), 'utf8')), {
      shared: { value: 42 },
    });
  });

  it('writes and reads files in the local data folder only', async () => {
    const data = Buffer.from('webm bytes').toString('base64');
    assert.equal((await call('answer', 'plugin:fs|write_file', { path: 'audio-1.webm', data, append: false })).ok, true);
    assert.equal(fs.readFileSync(path.join(DATA, 'audio-1.webm'), 'utf8'), 'webm bytes');
    assert.deepEqual(await call('main', 'plugin:fs|read_file', { path: 'audio-1.webm' }), { ok: true, value: data });
    assert.deepEqual(await call('settings', 'plugin:fs|exists', { path: '$APPLOCALDATA' }), { ok: true, value: true });
    const refused = await call('settings', 'plugin:fs|read_file', { path: '$APPLOCALDATA/../x' });
    assert.deepEqual(refused, { ok: false, value: `forbidden path: ${fs.realpathSync(DATA)}/../x` });
  });

  it('names the argument and the command when a service cannot read its arguments', async () => {
    const rejected = (key, command, reason) => ({ ok: false, value: `invalid args \`${key}\` for command \`${command}\`: ${reason}` });
    const cases = [
      ['main', 'plugin:store|get', { path: 'integration.json' }, rejected('key', 'plugin:store|get', 'the value is missing')],
      ['main', 'plugin:store|load', { path: null }, rejected('path', 'plugin:store|load', 'the value is missing')],
      ['main', 'plugin:store|has', null, rejected('path', 'plugin:store|has', 'the value is missing')],
      ['main', 'plugin:store|save', { path: 7 }, rejected('path', 'plugin:store|save', 'expected a text')],
      ['settings', 'plugin:fs|exists', ['audio-1.webm'], rejected('path', 'plugin:fs|exists', 'the value is missing')],
      ['answer', 'plugin:fs|write_file', { path: 'audio-2.webm' }, rejected('data', 'plugin:fs|write_file', 'the value is missing')],
      ['answer', 'plugin:fs|write_file', { path: 'audio-2.webm', data: '*' }, rejected('data', 'plugin:fs|write_file', 'expected base64 text')],
      ['settings', 'plugin:event|emit', { event: ['it-ping'] }, rejected('event', 'plugin:event|emit', 'expected a text')],
      ['answer', 'plugin:window|set_skip_taskbar', {}, rejected('skip', 'plugin:window|set_skip_taskbar', 'expected a boolean')],
      ['answer', 'plugin:window|set_skip_taskbar', { skip: 'yes' }, rejected('skip', 'plugin:window|set_skip_taskbar', 'expected a boolean')],
    ];
    for (const [label, command, args, expected] of cases) {
      assert.deepEqual(await call(label, command, args), expected, `${command} ${JSON.stringify(args)}`);
    }
    assert.equal(fs.existsSync(path.join(DATA, 'audio-2.webm')), false);
    // Optional switches of another type read as off: the file is written over, not added to.
    const data = (text) => Buffer.from(text).toString('base64');
    await call('answer', 'plugin:fs|write_file', { path: 'audio-2.webm', data: data('a') });
    assert.equal((await call('answer', 'plugin:fs|write_file', { path: 'audio-2.webm', data: data('b'), append: 'yes' })).ok, true);
    assert.equal(fs.readFileSync(path.join(DATA, 'audio-2.webm'), 'utf8'), 'b');
    await call('answer', 'plugin:fs|write_file', { path: 'audio-2.webm', data: data('c'), append: true });
    assert.equal(fs.readFileSync(path.join(DATA, 'audio-2.webm'), 'utf8'), 'bc');
  });

  it('keeps the web engine\'s own files outside the data folder, where no page reaches them', async () => {
    const profile = path.join(process.env.XDG_STATE_HOME, IDENTIFIER, 'QtWebEngine', 'default');
    await waitFor('the engine\'s profile in the state folder', async () => fs.existsSync(profile) && fs.readdirSync(profile).length > 0);
    assert.ok(fs.existsSync(path.join(process.env.XDG_CACHE_HOME, IDENTIFIER, 'QtWebEngine', 'default')), 'the cache');
    assert.deepEqual(fs.readdirSync(DATA).filter((name) => /webengine|prefs/i.test(name)), []);
    const absolute = path.join(fs.realpathSync(profile), fs.readdirSync(profile)[0]);
    const fromData = path.relative(fs.realpathSync(DATA), absolute);
    for (const pagePath of [absolute, fromData, `$APPLOCALDATA/${fromData}`]) {
      const refused = await call('settings', 'plugin:fs|exists', { path: pagePath });
      assert.equal(refused.ok, false, pagePath);
      assert.match(refused.value, /^forbidden path: /);
    }
  });

  it('refuses what no grant names and says what the shell does not provide', async () => {
    assert.deepEqual(await call('settings', 'plugin:window|set_focus', {}), {
      ok: false,
      value: 'Command plugin:window|set_focus not allowed by ACL',
    });
    assert.deepEqual(await call('main', 'plugin:process|exit', { code: 0 }), {
      ok: false,
      value: 'Command plugin:process|exit not allowed by ACL',
    });
    assert.deepEqual(await call('answer', 'plugin:fs|watch', {}), {
      ok: false,
      value: 'Command plugin:fs|watch is not supported by this shell',
    });
    assert.deepEqual(await call('main', 'plugin:app|version', {}), { ok: true, value: '1.15.8' });
  });

  it('gives no document but the top page of the program\'s own origin a way to call', async () => {
    // A frame inside a page, even of the same origin, gets no bridge, so no service call.
    const framed = await pages.settings.client.evaluate(`new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.srcdoc = '<p>framed</p>';
      frame.onload = () => {
        const w = frame.contentWindow;
        resolve({ transport: !!(w.qt && w.qt.webChannelTransport), label: w.__SOTTOVOX__ ?? null });
        frame.remove();
      };
      document.body.appendChild(frame);
    })`);
    assert.deepEqual(framed, { transport: false, label: null });
    // The top page stays on the program's origin: navigating elsewhere is refused.
    await pages.settings.client.evaluate(`location.href = 'https://example.com/'; true`).catch(() => null);
    await sleep(500);
    assert.equal(await pages.settings.client.evaluate('location.href'), 'sottovox://localhost/index.html');
  });

  it('opens admitted addresses with the system handler and refuses the rest', async () => {
    assert.equal((await call('settings', 'plugin:opener|open_url', { url: 'https://example.com/a?b=1' })).ok, true);
    assert.deepEqual(await call('settings', 'plugin:opener|open_url', { url: 'HTTPS://x' }), {
      ok: false,
      value: 'Not allowed to open url HTTPS://x',
    });
    assert.deepEqual(await call('settings', 'plugin:opener|open_url', { url: 'https://x', with: 'firefox' }), {
      ok: false,
      value: 'Not allowed to open url https://x',
    });
    await waitFor('the recorded address', () => recorded().includes('https://example.com/a?b=1'));
    assert.deepEqual(recorded(), ['https://example.com/a?b=1']);
  });

  it('hands link clicks to the opener as a user expects, and leaves the others to the page', async () => {
    fs.rmSync(RECORD, { force: true });
    // Clicks in the answer page, whose own bridge is still connected (bridgeCall takes it over).
    const outcome = await pages.answer.client.evaluate(`(() => {
      const cases = [
        ['https://a.example/ctrl', '', { ctrlKey: true }, false],
        ['https://a.example/blank', '_blank', {}, false],
        ['mailto:x@example.com', '_blank', {}, false],
        ['https://a.example/shift', '', { shiftKey: true }, false],
        ['https://a.example/alt', '_blank', { altKey: true }, false],
        ['https://a.example/middle', '_blank', { button: 1 }, false],
        ['https://a.example/cancelled', '_blank', {}, true],
        ['javascript:void(0)', '_blank', {}, false],
        ['https://a.example/plain', '', {}, false],
      ];
      const handled = [];
      // After the handler: note its decision, then keep the page where it is.
      window.addEventListener('click', (e) => {
        handled.push(e.defaultPrevented);
        e.preventDefault();
      });
      for (const [href, target, init, pageCancels] of cases) {
        const a = document.createElement('a');
        a.href = href;
        if (target) a.target = target;
        const span = document.createElement('span');
        a.appendChild(span);
        document.body.appendChild(a);
        if (pageCancels) a.addEventListener('click', (e) => e.preventDefault());
        span.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...init }));
        a.remove();
      }
      return handled;
    })()`);
    assert.deepEqual(outcome, [true, true, true, true, false, false, true, false, false]);
    const expected = ['https://a.example/ctrl', 'https://a.example/blank', 'mailto:x@example.com', 'https://a.example/shift'];
    await waitFor('the opened links', () => recorded().length >= expected.length);
    await sleep(300);
    assert.deepEqual(recorded(), expected);
  });

  it('lets a page show, minimize and hide its own window and tells it of focus changes and events', async () => {
    assert.deepEqual(await call('answer', 'plugin:window|show', {}), { ok: true, value: null });
    await waitFor('"answer" shown', async () => (await info(windows.answer)).mapState === 'IsViewable');
    assert.deepEqual(await call('answer', 'plugin:window|is_minimized', {}), { ok: true, value: false });
    await call('answer', 'plugin:window|set_skip_taskbar', { skip: false });
    await waitFor('"answer" in the taskbar', async () => !(await netWmStates(windows.answer)).includes('_NET_WM_STATE_SKIP_TASKBAR'));
    await call('answer', 'plugin:window|set_skip_taskbar', { skip: true });
    await waitFor('"answer" out of the taskbar', async () => (await netWmStates(windows.answer)).includes('_NET_WM_STATE_SKIP_TASKBAR'));
    assert.deepEqual(await call('answer', 'plugin:window|show', { label: 'settings' }), {
      ok: false,
      value: 'a page may operate only its own window, not "settings"',
    });

    // What reaches the answer page from now on (this channel takes the page's transport over).
    await pages.answer.client.evaluate(`new Promise((resolve) => {
      window.__heard = [];
      new QWebChannel(qt.webChannelTransport, (channel) => {
        channel.objects.bridge.event.connect((name, payload) => window.__heard.push([name, JSON.parse(payload)]));
        resolve(true);
      });
    })`);
    const heard = () => pages.answer.client.evaluate('window.__heard');
    const has = (list, name, payload) => list.some(([n, p]) => n === name && JSON.stringify(p) === JSON.stringify(payload));
    const focusEvents = async () =>
      (await heard()).filter(([name]) => name === 'window-focus-changed').map(([, focused]) => focused);
    for (const label of ['answer', 'settings', 'answer']) {
      await tool('xdotool', ['windowactivate', '--sync', String(windows[label])]);
      await waitFor(`"${label}" active`, async () => (await activeWindow()) === windows[label]);
    }
    // The answer page lost the focus to "settings" and gained it again.
    await waitFor('the focus lost and gained', async () => (await focusEvents()).join().endsWith('false,true'));

    // An event emitted by one page reaches every page, over the same path as the bridge's own.
    assert.deepEqual(await call('settings', 'plugin:event|emit', { event: 'it-ping', payload: { n: 1 } }), {
      ok: true,
      value: null,
    });
    await waitFor('the event in another page', async () => has(await heard(), 'it-ping', { n: 1 }));

    assert.deepEqual(await call('answer', 'plugin:window|minimize', {}), { ok: true, value: null });
    await waitFor('"answer" minimized', async () => (await call('answer', 'plugin:window|is_minimized', {})).value === true);
    assert.deepEqual(await call('answer', 'plugin:window|hide', {}), { ok: true, value: null });
    await waitFor('"answer" hidden', async () => (await info(windows.answer)).mapState !== 'IsViewable');
  });

  it('moves a window with the pointer while the press that started the drag lasts', async () => {
    await call('answer', 'plugin:window|show', {});
    await waitFor('"answer" shown', async () => (await info(windows.answer)).mapState === 'IsViewable');
    const start = await info(windows.answer);
    await tool('xdotool', ['mousemove', String(start.x + 100), String(start.y + 20)]);
    await tool('xdotool', ['mousedown', '1']);
    try {
      assert.deepEqual(await call('answer', 'plugin:window|start_dragging', {}), { ok: true, value: null });
      for (let step = 1; step <= 10; step++) {
        await tool('xdotool', ['mousemove', String(start.x + 100 + step * 12), String(start.y + 20 + step * 6)]);
        await sleep(30);
      }
    } finally {
      await tool('xdotool', ['mouseup', '1']);
    }
    await waitFor('"answer" moved with the pointer', async () => {
      const now = await info(windows.answer);
      return now.x === start.x + 120 && now.y === start.y + 60;
    });
    await call('answer', 'plugin:window|hide', {});
  });

  it('restarts into exactly one running instance', async () => {
    const before = program.pid;
    assert.deepEqual(instances(), [before]);
    // The answer may never come: the process ends.
    call('settings', 'plugin:process|restart', {}).catch(() => null);
    assert.equal((await program.waitForExit()).code, 0);
    const [next] = await waitFor('the restarted program', () => {
      const now = instances();
      return now.length === 1 && now[0] !== before ? now : null;
    });
    // A launch now hands over to the restarted instance and ends.
    const second = await Program.start({ devtools: false });
    assert.equal((await second.waitForExit()).code, 0);
    await sleep(500);
    assert.deepEqual(instances(), [next]);
  });
});

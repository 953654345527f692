// Text insertion and window information in the real program: type_text, foreground_app and
// open_apps called from a page reach the test's own text windows (insert_target) through the
// desktop, the keyboard and the clipboard, as another program would see them.
import { before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import { BIN, sleep, waitFor } from './lib/program.mjs';
import { activeWindow, info } from './lib/x11.mjs';
import { InsertTarget, insertionSession, lackingText, unusedKeycodes } from './tools/insert_target.mjs';

const run = promisify(execFile);

// ---- The clipboard as another program sees it (xclip) --------------------------------------

async function clipboardTargets() {
  try {
    const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS'], { timeout: 5000 });
    return stdout.split('\n').filter(Boolean);
  } catch {
    return []; // no owner
  }
}

async function clipboardBytes(target) {
  const { stdout } = await run('xclip', ['-selection', 'clipboard', '-o', '-t', target], {
    encoding: 'buffer',
    timeout: 5000,
  });
  return stdout;
}

const clipboardText = async () => (await clipboardBytes('UTF8_STRING')).toString('utf8');

// xclip stays behind as the owner of the clipboard until another program takes it over.
async function ownClipboard(target, bytes) {
  const file = path.join(process.env.SV_SESSION_DIR, `clipboard-${Date.now()}`);
  fs.writeFileSync(file, bytes);
  const child = spawn('xclip', ['-selection', 'clipboard', '-t', target, '-i', file], { stdio: 'ignore' });
  await new Promise((resolve) => child.on('exit', resolve));
  await waitFor(`xclip to own the clipboard with ${target}`, async () => (await clipboardTargets()).includes(target), {
    timeoutMs: 5000,
  });
}

// Empties the clipboard: an owner that serves one request and ends, leaving the clipboard to no one.
async function emptyClipboard() {
  const child = spawn('xclip', ['-selection', 'clipboard', '-loops', '1', '-i', '/dev/null'], { stdio: 'ignore' });
  await new Promise((resolve) => child.on('exit', resolve));
  await waitFor('xclip to own the clipboard', async () => (await clipboardTargets()).length > 0, { timeoutMs: 5000 });
  await clipboardText(); // its one request (a TARGETS request does not count)
  await waitFor('the clipboard without owner', async () => (await clipboardTargets()).length === 0, { timeoutMs: 5000 });
}

// ---- Texts --------------------------------------------------------------------------------

// 281 code points on two lines: more than are typed, so the automatic choice pastes them.
function pasteText() {
  const line = 'Pasted ä€😀 жизнь 漢字 — ';
  let text = '';
  while ([...text].length < 280) text += line;
  text = [...text].slice(0, 280);
  text.splice(140, 0, '\n');
  return text.join('');
}

// The texts must be what the cases say they are.
assert.equal([...pasteText()].length, 281);

// ---- Images -------------------------------------------------------------------------------

const IMAGE = { width: 7, height: 5 };

// A PNG with a different opaque colour in every pixel, made by the page's canvas.
const MAKE_PNG = `(() => {
  const { width, height } = ${JSON.stringify(IMAGE)};
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  const data = context.createImageData(width, height);
  for (let i = 0; i < width * height; i++) data.data.set([(i * 37) % 256, (i * 91 + 13) % 256, 255 - i * 5, 255], i * 4);
  context.putImageData(data, 0, 0);
  return { png: canvas.toDataURL('image/png').split(',')[1], pixels: Array.from(data.data) };
})()`;

// Width, height and RGBA pixels of a PNG, decoded by the page.
const decodePng = (page, bytes) =>
  page.evaluate(`(async () => {
    const bytes = Uint8Array.from(atob(${JSON.stringify(bytes.toString('base64'))}), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height,
             pixels: Array.from(context.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  })()`);

// ---- The tests ----------------------------------------------------------------------------

describe('text insertion into another program\'s window', () => {
  const session = insertionSession();
  const { call, typeText } = session;
  let target;
  let pages;
  let spareKeys;

  before(async () => {
    ({ target, pages } = session);
    spareKeys = await unusedKeycodes();
  });

  const typed = [
    // what, arguments, answer, received
    ['letters the layout has beyond ASCII and an emoji', { text: 'ä€😀' }, 'type', 'ä€😀'],
    [
      'tabs and line breaks (CR LF, lone CR, line breaks at the end dropped)',
      { text: '\tTab\there\r\nnext\r\rlast\n\n' },
      'type',
      '\tTab\there\nnext\n\nlast',
    ],
    ['Return after the text', { text: 'done\n', pressEnterAtEnd: true }, 'type', 'done\n'],
    [
      'soft line breaks as Shift+Return when typing is forced',
      { text: 'one\ntwo\n\nthree', method: 'type', softNewlines: true },
      'type',
      'one\vtwo\v\vthree',
    ],
    ['soft line breaks chosen automatically: pasted', { text: 'one\ntwo', softNewlines: true }, 'paste', 'one\r\ntwo'],
    ['281 characters: pasted, with CR LF line ends', { text: pasteText() }, 'paste', pasteText().replace(/\n/g, '\r\n')],
  ];
  for (const [what, args, answer, received] of typed) {
    it(`inserts ${what} into the target window, exactly`, async () => {
      await target.activate();
      target.clear();
      assert.deepEqual(await typeText({ ...args, targetWindow: target.id }), { ok: true, value: answer });
      assert.equal(await target.expectText(received), received);
      assert.deepEqual(target.pastes, answer === 'paste' ? [received] : []);
      assert.deepEqual(target.failures, []);
    });
  }

  // As many different characters as there are free keys for them, less one: every character keeps
  // its key for the whole text, so no key is bound anew while the target may still read it.
  it('inserts 200 characters the layout lacks into the target window, exactly', async () => {
    assert.ok(spareKeys >= 2, `the keymap has ${spareKeys} free keys`);
    const text = lackingText(200, Math.min(spareKeys - 1, 18));
    assert.equal([...text].length, 200);
    await target.activate();
    target.clear();
    assert.deepEqual(await typeText({ text, targetWindow: target.id }), { ok: true, value: 'type' });
    assert.equal(await target.expectText(text), text);
  });

  it('inserts into the window in front when no target is named', async () => {
    await target.activate();
    target.clear();
    assert.deepEqual(await typeText({ text: 'no target ж', targetWindow: 0 }), { ok: true, value: 'type' });
    assert.equal(await target.expectText('no target ж'), 'no target ж');
  });

  // What the clipboard held before a paste, and the check that it holds it again afterwards.
  const earlierContent = [
    [
      'a text',
      async () => {
        const earlier = 'the user\'s own text ✓ 😀\nsecond line';
        await ownClipboard('UTF8_STRING', Buffer.from(earlier));
        return async () => assert.equal(await clipboardText(), earlier);
      },
    ],
    [
      'an image: same size and pixels, and no text',
      async () => {
        const made = await pages.answer.client.evaluate(MAKE_PNG);
        await ownClipboard('image/png', Buffer.from(made.png, 'base64'));
        return async () => {
          const targets = await clipboardTargets();
          assert.ok(targets.includes('image/png'), `clipboard targets: ${targets}`);
          assert.ok(!targets.includes('UTF8_STRING'), `the image came back as text too: ${targets}`);
          const restored = await decodePng(pages.answer.client, await clipboardBytes('image/png'));
          assert.deepEqual(restored, { ...IMAGE, pixels: made.pixels });
        };
      },
    ],
    [
      'nothing: it is empty again',
      async () => {
        await emptyClipboard();
        return async () => {
          const targets = await clipboardTargets();
          assert.ok(!targets.includes('UTF8_STRING') && !targets.includes('image/png'), `clipboard targets: ${targets}`);
        };
      },
    ],
  ];
  for (const [what, prepare] of earlierContent) {
    for (const [how, args] of [
      ['a forced paste', { text: 'forced paste ä', method: 'paste' }],
      ['a paste of 281 characters', { text: pasteText() }],
    ]) {
      it(`puts back what the clipboard held after ${how} when it held ${what}`, async () => {
        const holdsItAgain = await prepare();
        await target.activate();
        target.clear();
        assert.deepEqual(await typeText({ ...args, targetWindow: target.id }), { ok: true, value: 'paste' });
        const received = args.text.replace(/\n/g, '\r\n');
        assert.equal(await target.expectText(received), received);
        await holdsItAgain();
      });
    }
  }

  // Ways the target can be out of reach of the keyboard that type_text undoes.
  const hidden = [
    [
      'a minimised target (restored)',
      async () => {
        await target.minimize();
        await waitFor('the target minimised', async () => (await info(target.id)).mapState !== 'IsViewable', {
          timeoutMs: 5000,
        });
      },
    ],
    [
      'a target behind another window (raised)',
      async () => {
        const cover = await InsertTarget.start('Window in front of the target');
        session.others.push(cover);
        await cover.activate();
      },
    ],
  ];
  for (const [what, hide] of hidden) {
    it(`brings ${what} to the front and types into it`, async () => {
      await target.activate();
      await hide();
      assert.notEqual(await activeWindow(), target.id);
      target.clear();
      assert.deepEqual(await typeText({ text: 'in front again €', targetWindow: target.id }), {
        ok: true,
        value: 'type',
      });
      assert.equal(await target.expectText('in front again €'), 'in front again €');
      assert.equal((await info(target.id)).mapState, 'IsViewable');
      assert.equal(await activeWindow(), target.id);
    });
  }

  it('leaves the text on the clipboard with CR LF line ends and types nothing when the target is closed', async () => {
    const closed = await InsertTarget.start('Closed target');
    session.others.push(closed);
    const closedId = closed.id;
    await closed.close();
    await target.activate();
    target.clear();
    assert.deepEqual(
      await typeText({ text: 'first line\nsecond ä😀\r\n\n', pressEnterAtEnd: true, method: 'type', targetWindow: closedId }),
      { ok: true, value: 'clipboard' },
    );
    assert.equal(await clipboardText(), 'first line\r\nsecond ä😀');
    await sleep(500);
    assert.equal(target.text, '');
    assert.equal(await activeWindow(), target.id);
  });

  const refused = [
    // arguments, the argument the error names
    [{ text: 'x', pressEnterAtEnd: false, targetWindow: 2.5 }, 'targetWindow'],
    [{ text: 'x', pressEnterAtEnd: false, targetWindow: 1e21 }, 'targetWindow'],
    [{ text: 'x', pressEnterAtEnd: false, targetWindow: 2 ** 63 }, 'targetWindow'],
    [{ text: 'x' }, 'pressEnterAtEnd'],
    [{}, 'text'],
    [{ text: 'x', pressEnterAtEnd: false, method: 1 }, 'method'],
  ];
  for (const [args, key] of refused) {
    it(`refuses type_text with ${JSON.stringify(args)}, naming "${key}", and types nothing`, async () => {
      await target.activate();
      target.clear();
      const answer = await call('type_text', args);
      assert.equal(answer.ok, false);
      assert.match(answer.value, new RegExp(`^invalid args \`${key}\` for command \`type_text\``));
      await sleep(400); // past the wait before a call that was accepted would type
      assert.equal(target.text, '');
    });
  }

  it('answers foreground_app with the window in front: executable, title and window id', async () => {
    await target.activate();
    assert.deepEqual(await call('foreground_app'), {
      ok: true,
      value: { exe: 'insert_target', title: 'Insertion target ä€😀', hwnd: target.id },
    });
  });

  it('lists the open windows per executable, topmost first, without the program\'s own', async () => {
    const copy = InsertTarget.copyTool('Insert-Target.Copy');
    const lower = await InsertTarget.start('Lower window of the tool');
    session.others.push(lower);
    const other = await InsertTarget.start('Другое окно 😀', { executable: copy });
    session.others.push(other);
    await lower.activate();
    await target.activate();
    await other.activate();
    const answer = await call('open_apps');
    assert.equal(answer.ok, true);
    const apps = answer.value;
    const mine = apps.filter((a) => a.exe === 'insert_target' || a.exe === 'Insert-Target.Copy');
    // The copy is on top; of the tool's own two windows only the higher one is listed.
    assert.deepEqual(mine, [
      { exe: 'Insert-Target.Copy', title: 'Другое окно 😀', hwnd: other.id },
      { exe: 'insert_target', title: 'Insertion target ä€😀', hwnd: target.id },
    ]);
    assert.deepEqual(apps.filter((a) => a.exe === path.basename(BIN)), []);
    assert.equal(new Set(apps.map((a) => a.exe)).size, apps.length, JSON.stringify(apps));
    for (const app of apps) assert.deepEqual(Object.keys(app), ['exe', 'title', 'hwnd']);
  });
});

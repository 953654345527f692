// The overlay over the program the user works in: wherever its box or its answer panel is not
// drawn, the window behind shows, with a compositor and without one, and when the compositor
// stops or starts while the program runs. The screen is read back over a window of one colour,
// with the push-to-talk key held at the default placement, the way a user dictates.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  chatAnswer,
  clickElement,
  keyDown,
  keyUp,
  mapState,
  pageNow,
  probedPages,
  releaseAllKeys,
  sleep,
  speechWav,
  startMock,
  startWithMicrophone,
  statuses,
  storeKey,
  transcriptAnswer,
  waitFor,
  writeSettings,
} from './lib/e2e.mjs';
import { activeWindow, colourWindow, compositorRunning, info, screenImage, sessionCompositor, tool } from './lib/x11.mjs';

const BEHIND = [0x33, 0x66, 0xaa];
const SPOKEN = 'Sottovox, what is the capital of France?';
const ANSWER = 'Paris is the capital of France.';
const BOX = '[data-overlay="box"]';
const PANEL = '[data-answer-panel]';
// The box's glow reaches 22 px beyond it, the panel's 14 px: points this far away show only
// what lies behind.
const MARGIN = 40;

// What a point of an element's background shows: its colour at its alpha over what lies behind
// when a compositor blends it, and the colour as the page drew it (premultiplied) when none does.
const looks = {
  box: { fill: [0, 0, 0], alpha: 0.8 }, // the default overlay opacity
  panel: { fill: [3, 7, 18], alpha: 0.92 },
};
const expectedInside = ({ fill, alpha }, composited) =>
  fill.map((c, i) => Math.round(composited ? c * alpha + BEHIND[i] * (1 - alpha) : c * alpha));
const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

const startsComposited = process.env.SV_SESSION_COMPOSITOR !== '0';
const name = (composited) => (composited ? 'with a compositor' : 'without a compositor');

describe(`the overlay over a window of one colour, starting ${name(startsComposited)}`, () => {
  let mock, program, windows, main, behind;
  const compositor = sessionCompositor();

  before(async () => {
    mock = await startMock();
    await storeKey('groq', 'mock-key');
    writeSettings({
      'has-completed-onboarding': true,
      'app-language': 'en',
      'feature-shortcuts': { toggle_emojis: 'Alt+KeyE' },
      'question-mode': {
        enabled: true,
        keywords: 'Sottovox',
        closeOnClickOutside: false,
        afterClose: 'hide',
        autoCopy: false,
        answerDisplay: 'overlay',
        webSearch: false,
      },
    });
    assert.equal(await compositorRunning(), startsComposited, 'the session as the test expects it');
    program = await startWithMicrophone(await speechWav('see-through', SPOKEN));
    windows = await program.windows();
    main = (await probedPages(program)).main;
    behind = await colourWindow(BEHIND.map((c) => c.toString(16).padStart(2, '0')).join(''));
  });

  after(async () => {
    try {
      await releaseAllKeys();
      behind?.close();
      compositor.end();
      if (program) await Promise.race([program.kill(), sleep(20000)]);
    } finally {
      await mock?.stop();
    }
  });

  async function focusBehind() {
    await waitFor('the colour window in front', async () => {
      if ((await activeWindow()) === behind.id) return true;
      await tool('xdotool', ['windowactivate', '--sync', String(behind.id)]).catch(() => {});
      await sleep(200);
      return false;
    }, { timeoutMs: 15000 });
  }

  // One frame of the overlay as the screen shows it, with the element's rectangle unchanged while
  // it was read: the points away from the element that do not show what lies behind, and the
  // points of the element's background that do not show it drawn.
  async function frame(selector, look) {
    const rectOf = () =>
      main.client.evaluate(`(() => {
        const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect();
        return r && r.width > 0 ? [r.left, r.top, r.right, r.bottom].map(Math.round) : null;
      })()`);
    const rect = await rectOf();
    const g = await info(windows.main);
    const shot = await screenImage(g.x, g.y, g.width, g.height);
    if (!rect || JSON.stringify(rect) !== JSON.stringify(await rectOf())) return null;
    const [left, top, right, bottom] = rect;
    const composited = await compositorRunning();
    const away = [];
    for (let y = 4; y < g.height; y += 24) {
      for (let x = 4; x < g.width; x += 24) {
        const outside = x < left - MARGIN || x > right + MARGIN || y < top - MARGIN || y > bottom + MARGIN;
        if (outside && !near(shot.at(x, y), BEHIND, 2)) away.push([x, y, shot.at(x, y)]);
      }
    }
    // The background beside the content: 6 px inside the left and right edges, away from the
    // rounded corners.
    const inside = [];
    const expected = expectedInside(look, composited);
    for (const y of [top + (bottom - top) / 3, top + (2 * (bottom - top)) / 3].map(Math.round)) {
      for (const x of [left + 6, right - 7]) {
        if (!near(shot.at(x, y), expected, 6)) inside.push([x, y, shot.at(x, y), expected]);
      }
    }
    return { rect, away, inside, composited, shot };
  }

  async function expectOnlyDrawn(what, selector, look, composited) {
    let last = null;
    let why = '';
    await waitFor(
      `${what}: only it drawn`,
      async () => {
        last = (await frame(selector, look)) ?? last;
        return last && last.away.length === 0 && last.inside.length === 0;
      },
      { timeoutMs: 10000, intervalMs: 200 },
    ).catch((error) => (why = error.message));
    assert.ok(last, `${what}: no steady frame (${why})`);
    assert.equal(last.composited, composited, 'the compositor as the case expects it');
    assert.deepEqual(last.away, [], `${what} at ${last.rect}: points away from it that hide the window behind`);
    assert.deepEqual(last.inside, [], `${what} at ${last.rect}: points of its background not drawn`);
  }

  // One press of F8 over the colour window at the default placement, held 2.5 s at least (a short
  // press would switch to hands-free); `whileHeld` runs once the box says it listens, `then` once
  // the key is up. Whatever fails, the press's dictation or question ends before the next case:
  // the panel closed, the overlay hidden and "Ready..." again.
  async function press(whileHeld, then = async () => {}) {
    await focusBehind();
    const since = await pageNow(main);
    try {
      await keyDown('F8');
      const held = sleep(2500);
      try {
        await waitFor('the overlay on screen', async () => (await mapState(windows.main)) === 'IsViewable');
        await waitFor('"Listening..." in the box', async () => (await statuses(main, since)).includes('Listening...'));
        await whileHeld();
        await held;
      } finally {
        await keyUp('F8');
      }
      await then();
    } finally {
      if (await main.client.evaluate(`!!document.querySelector('${PANEL}')`))
        await clickElement(main, windows.main, `${PANEL} button[aria-label="Close"]`).catch(() => {});
      await waitFor('the overlay hidden', async () => (await mapState(windows.main)) === 'IsUnMapped').catch(() => {});
      await waitFor('"Ready..." again', async () => (await statuses(main, since)).includes('Ready...')).catch(() => {});
    }
  }

  async function dictation(composited, whileHeld = async () => {}) {
    await mock.reset();
    await press(async () => {
      await whileHeld();
      await expectOnlyDrawn('the recording box', BOX, looks.box, composited);
    });
  }

  async function question(composited) {
    await mock.reset();
    await mock.script([transcriptAnswer(SPOKEN), chatAnswer(ANSWER)]);
    await press(
      async () => {},
      async () => {
        const shown = `document.querySelector('${PANEL}')?.textContent.includes(${JSON.stringify(ANSWER)}) ?? false`;
        await waitFor('the answer in the panel', () => main.client.evaluate(shown), { timeoutMs: 20000 });
        await expectOnlyDrawn('the answer panel', PANEL, looks.panel, composited);
      },
    );
  }

  // The notice of a feature shortcut pressed over the colour window: the box alone, without a
  // dictation, in the window as the last dictation left it.
  async function toggleNotice(composited) {
    await focusBehind();
    const since = await pageNow(main);
    await tool('xdotool', ['keydown', 'alt+e']);
    await tool('xdotool', ['keyup', 'e', 'alt']);
    try {
      await waitFor('the notice in the box', async () =>
        (await statuses(main, since)).some((text) => /^Emojis: (on ✓|off)$/.test(text ?? '')),
      );
      await expectOnlyDrawn('the notice', BOX, looks.box, composited);
    } finally {
      await waitFor('the notice gone', async () => (await mapState(windows.main)) === 'IsUnMapped').catch(() => {});
    }
  }

  const toggle = (running) => (running ? compositor.stop() : compositor.start());

  it(`shows only the recording box while F8 is held, ${name(startsComposited)}`, async () => {
    await dictation(startsComposited);
  });

  it(`shows only the answer panel of a spoken question, ${name(startsComposited)}`, async () => {
    await question(startsComposited);
  });

  it(`follows the compositor as it ${startsComposited ? 'stops' : 'starts'} while the box is shown`, async () => {
    await dictation(!startsComposited, () => toggle(startsComposited));
  });

  it(`shows only the answer panel ${name(!startsComposited)}, after the box it grew from`, async () => {
    await question(!startsComposited);
  });

  it(`shows only the box of a feature shortcut's notice ${name(!startsComposited)}`, async () => {
    await toggleNotice(!startsComposited);
  });

  it(`follows the compositor as it ${startsComposited ? 'starts' : 'stops'} again while the overlay is hidden`, async () => {
    await toggle(!startsComposited);
    await dictation(startsComposited);
  });
});

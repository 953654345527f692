// The insertion tests' text window (insert_target) seen from a test: the text and the pastes it
// received, its keyboard focus, and its window.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { Program, bridgeCall, sleep, waitFor } from '../lib/program.mjs';
import { tool } from '../lib/x11.mjs';

export const TARGET_TOOL = process.env.SV_INSERT_TARGET_TOOL;
if (!TARGET_TOOL) throw new Error('SV_INSERT_TARGET_TOOL must name the insert_target tool');

const fromHex = (hex) => Buffer.from(hex, 'hex');

export class InsertTarget {
  /** Starts the window (from `executable`, a copy of the tool, when given) and waits until it is mapped. */
  static async start(title, { executable = TARGET_TOOL } = {}) {
    const child = spawn(executable, [title], { stdio: ['pipe', 'pipe', 'inherit'] });
    const target = new InsertTarget(child, title);
    try {
      target.id = await waitFor(`the window "${title}"`, () => target.idSeen, { timeoutMs: 10000 });
    } catch (error) {
      await target.close();
      throw error;
    }
    return target;
  }

  /** A copy of the tool under another file name, so that its windows belong to another executable. */
  static copyTool(name) {
    const file = path.join(process.env.SV_SESSION_DIR, name);
    fs.copyFileSync(TARGET_TOOL, file);
    fs.chmodSync(file, 0o755);
    return file;
  }

  constructor(child, title) {
    this.child = child;
    this.title = title;
    this.bytes = Buffer.alloc(0); // everything received, as UTF-8
    this.base = 0;
    this.pastes = [];
    this.failures = [];
    this.focused = false;
    this.idSeen = 0;
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    let buffer = '';
    child.stdout.on('data', (data) => {
      buffer += data;
      let end;
      while ((end = buffer.indexOf('\n')) !== -1) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        const space = line.indexOf(' ');
        const kind = space === -1 ? line : line.slice(0, space);
        const value = space === -1 ? '' : line.slice(space + 1);
        if (kind === 'window') this.idSeen = Number(value);
        else if (kind === 'text') this.bytes = Buffer.concat([this.bytes, fromHex(value)]);
        else if (kind === 'paste') this.pastes.push(fromHex(value).toString('utf8'));
        else if (kind === 'paste-failed') this.failures.push(value);
        else if (kind === 'focus') this.focused = value === '1';
      }
    });
  }

  /** The text received since the last `clear`. */
  get text() {
    return this.bytes.subarray(this.base).toString('utf8');
  }

  clear() {
    this.base = this.bytes.length;
    this.pastes = [];
    this.failures = [];
  }

  /**
   * Brings the window to the front with the keyboard focus, as the user would; asks again while it
   * has not come (a window mapped a moment ago may not be managed yet, or another may take it).
   */
  async activate() {
    await waitFor(`"${this.title}" to have the focus`, async () => {
      await tool('xdotool', ['windowactivate', String(this.id)]).catch(() => {});
      for (let i = 0; i < 10 && !this.focused; i++) await sleep(100);
      return this.focused;
    }, { timeoutMs: 15000 });
  }

  async minimize() {
    await tool('xdotool', ['windowminimize', '--sync', String(this.id)]);
  }

  /**
   * Waits until exactly `expected` has arrived, then a little longer, so that a text that goes on
   * growing past it (a character typed twice, a stray line break) is seen too.
   */
  async expectText(expected, { timeoutMs = 30000 } = {}) {
    const expectedBytes = Buffer.byteLength(expected);
    await waitFor(`the text ${JSON.stringify(expected.slice(0, 40))}… (${expectedBytes} bytes) in "${this.title}"`, () =>
      this.bytes.length - this.base >= expectedBytes, { timeoutMs }).catch(() => {});
    await sleep(300);
    return this.text;
  }

  /** Closes the window; the process ends with it. */
  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.stdin.end();
      this.child.kill();
      await this.exited;
    }
  }
}

/**
 * Registers before/after hooks that run the program with a text window of the tests in front, for
 * the enclosing describe; the returned object fills in once the hooks ran. `call` runs a command
 * from the settings page, `typeText` runs type_text with the page's defaults filled in.
 */
export function insertionSession(title = 'Insertion target ä€😀') {
  const session = { others: [] };
  session.call = (name, args) => bridgeCall(session.pages.settings.client, name, args);
  session.typeText = (args) =>
    session.call('type_text', { pressEnterAtEnd: false, method: 'auto', softNewlines: false, ...args });
  before(async () => {
    session.program = await Program.start();
    await session.program.windows();
    session.pages = await session.program.pages();
    session.target = await InsertTarget.start(title);
  });
  after(async () => {
    await session.target?.close();
    for (const other of session.others) await other.close();
    await session.program?.kill();
  });
  return session;
}

/** The keycodes without any symbol in the session's keymap: the keys free for other symbols. */
export async function unusedKeycodes() {
  const map = await tool('xmodmap', ['-pke']);
  return map.split('\n').filter((line) => /^keycode\s+\d+\s*=\s*$/.test(line)).length;
}

// Letters, symbols and emoji that no key of the session's layout (us) types.
const LACKING = [...'αβγδεζηθλμπσφψωжзилпфцчшщюяあいうえおかきくけこ漢字文化東京大阪中国語😀😎🙏🚀🎉🍕'];

/**
 * `count` characters the layout lacks, made of `distinct` different ones in a shuffled order, with
 * some neighbours that repeat a character (each needs a press of its own on the same key).
 */
export function lackingText(count, distinct) {
  if (distinct > LACKING.length) throw new Error(`only ${LACKING.length} different characters are at hand`);
  const symbols = LACKING.slice(0, distinct);
  const out = [];
  for (let i = 0; out.length < count; i++) {
    const c = symbols[(i * 7) % symbols.length];
    out.push(c);
    if (i % 13 === 0 && out.length < count) out.push(c);
  }
  return out.join('');
}

// What the desktop sees of a window, read with the standard X11 tools.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const run = promisify(execFile);

export async function tool(command, args) {
  const { stdout } = await run(command, args, { timeout: 15000 });
  return stdout;
}

export async function windowIdsOf(pid) {
  try {
    const out = await tool('xdotool', ['search', '--all', '--pid', String(pid)]);
    return out.split('\n').filter(Boolean).map(Number);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

export async function property(id, name) {
  const out = await tool('xprop', ['-id', String(id), name]);
  return out.trim();
}

// Map state and geometry as xwininfo reports them.
export async function info(id) {
  const out = await tool('xwininfo', ['-id', String(id)]);
  const num = (label) => Number(out.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    mapState: out.match(/Map State:\s+(\w+)/)[1],
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
  };
}

// The program's top-level windows by their role (the window label).
export async function windowsByLabel(pid) {
  const result = {};
  for (const id of await windowIdsOf(pid)) {
    const role = await property(id, 'WM_WINDOW_ROLE').catch(() => '');
    const match = role.match(/= "(.*)"$/);
    if (match) result[match[1]] = id;
  }
  return result;
}

export async function activeWindow() {
  const out = await tool('xprop', ['-root', '_NET_ACTIVE_WINDOW']);
  const match = out.match(/window id # (0x[0-9a-f]+)/);
  return match ? Number(match[1]) : 0;
}

export async function netWmStates(id) {
  const out = await property(id, '_NET_WM_STATE');
  return out.includes('=') ? out.split('=')[1].split(',').map((s) => s.trim()).filter(Boolean) : [];
}

export async function inputShapeRectangles(id) {
  const helper = process.env.SV_INPUT_SHAPE_TOOL ?? path.join(process.cwd(), 'input_shape');
  return Number((await tool(helper, [String(id)])).trim());
}

// ---- Other X clients (tools/selection_owner.c, tools/grab_key.c) ---------------------------

// The window that owns a selection, 0 when none does.
export async function selectionOwner(selection) {
  const helper = process.env.SV_SELECTION_OWNER_TOOL ?? path.join(process.cwd(), 'selection_owner');
  return Number((await tool(helper, [selection])).trim());
}

// Grabs a combination on the root window as another program holding a shortcut does; `mods` is
// "none" or names joined by "+" (ctrl, shift, alt). release() lets it go.
export async function holdKey(keysym, mods = 'none') {
  const helper = process.env.SV_GRAB_KEY_TOOL ?? path.join(process.cwd(), 'grab_key');
  const child = spawn(helper, ['hold', mods, keysym], { stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const ended = new Promise((resolve) => child.on('exit', resolve));
  await Promise.race([new Promise((resolve) => child.stdout.once('data', resolve)), ended]);
  if (!output.includes('held')) throw new Error(`grab_key could not hold ${mods}+${keysym}: ${output}`);
  return {
    async release() {
      child.stdin.end();
      await ended;
    },
  };
}

// ---- The screen as the desktop shows it (tools/screen_image.c) -----------------------------

// A rectangle of the screen after the compositor: {width, height, at(x, y) -> [r, g, b], png()}.
export async function screenImage(x, y, width, height) {
  const helper = process.env.SV_SCREEN_IMAGE_TOOL ?? path.join(process.cwd(), 'screen_image');
  const { stdout } = await run(helper, [x, y, width, height].map(String), { encoding: 'buffer', timeout: 15000 });
  const header = `P6\n${width} ${height}\n255\n`;
  const pixels = stdout.subarray(header.length);
  return {
    width,
    height,
    at: (px, py) => [...pixels.subarray((py * width + px) * 3, (py * width + px) * 3 + 3)],
    png: () => encodePng(width, height, pixels),
  };
}


// A PNG of RGB pixels, to look at what a test saw.
function encodePng(width, height, rgb) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// ---- The session's compositor and a window of one colour -------------------------------------

// Whether a compositing manager runs: the selection _NET_WM_CM_S0 has an owner.
export async function compositorRunning() {
  return (await selectionOwner('_NET_WM_CM_S0')) !== 0;
}

// The session's compositor, stopped and started while a program runs: stop() ends every xcompmgr
// of this session (the one scripts/with-session.sh started, or one started here), start() starts
// one; both wait until the desktop sees the change. end() stops one started here.
export function sessionCompositor() {
  const started = [];
  const settled = async (running) => {
    for (let i = 0; i < 100; i++) {
      if ((await compositorRunning()) === running) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`the compositor did not ${running ? 'start' : 'stop'}`);
  };
  return {
    async stop() {
      for (const pid of sessionProcesses('xcompmgr')) process.kill(pid, 'SIGTERM');
      await settled(false);
    },
    async start() {
      const child = spawn('xcompmgr', [], { stdio: 'ignore' });
      started.push(child);
      await settled(true);
    },
    end() {
      for (const child of started) child.kill();
    },
  };
}

// The processes of this session (found by its SV_SESSION_DIR) with the command name `comm`.
export function sessionProcesses(comm) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== comm) continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environ.includes(`SV_SESSION_DIR=${process.env.SV_SESSION_DIR}`)) found.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

// A window of one colour over the whole screen (tools/colour_window.c), `rgb` as "3366aa":
// {id, close()}.
export async function colourWindow(rgb) {
  const helper = process.env.SV_COLOUR_WINDOW_TOOL ?? path.join(process.cwd(), 'colour_window');
  const child = spawn(helper, [rgb], { stdio: ['pipe', 'pipe', 'inherit'] });
  const id = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const match = text.match(/^window (\d+)$/m);
      if (match) resolve(Number(match[1]));
    });
    child.on('exit', (code) => reject(new Error(`colour_window ended (${code}) before its window was mapped`)));
  });
  return {
    id,
    close() {
      child.stdin.end();
    },
  };
}

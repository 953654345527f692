// What the desktop sees of a window, read with the standard X11 tools.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';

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

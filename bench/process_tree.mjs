// The benches' view of a program and its web-engine processes in /proc.
import { readFileSync, readdirSync } from 'node:fs';

/** The process and every process below it. */
export function processTree(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {}
  }
  const all = [Number(pid)];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

/** User and system CPU ticks of one process (0 once it has ended). */
export function cpuTicks(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}

/** User and system CPU ticks of the whole tree. */
export function treeCpuTicks(pid) {
  return processTree(pid).reduce((total, p) => total + cpuTicks(p), 0);
}

/** The process's kind as the web engine names it: "main" for the program itself, else its --type. */
export function processKind(pid) {
  const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  const type = command.match(/--type=([a-z-]+)/)?.[1] ?? 'main';
  const sub = command.match(/--utility-sub-type=([\w.]+)/)?.[1] ?? '';
  return sub ? `${type} ${sub}` : type;
}

/**
 * Memory of every process of the tree, MiB: PSS (shared pages split among every process on the
 * machine that maps them, so it falls while other programs of the same libraries run) and USS
 * (pages of that process alone). Processes that ended meanwhile are left out.
 */
export function processMemory(pid) {
  const out = [];
  for (const p of processTree(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))[1]);
      out.push({ pid: p, kind: processKind(p), pss: field('Pss') / 1024, uss: (field('Private_Clean') + field('Private_Dirty')) / 1024 });
    } catch {}
  }
  return out;
}

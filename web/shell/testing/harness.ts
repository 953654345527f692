// Test helpers: a page bridge for a fake window attached to a stand-in hub.
import { createWebChannelBridge, type BridgePort, type ShellGlobals } from '../bridge';
import { createStandInHub, type StandInHub } from './standInShell';

export function fakeWindow(): Window & ShellGlobals {
  const listeners: Array<() => void> = [];
  return {
    document: { readyState: 'complete' },
    addEventListener: (_: string, fn: () => void) => listeners.push(fn),
  } as unknown as Window & ShellGlobals;
}

/** A page bridge as the window with this label would have it. */
export function pageBridge(hub: StandInHub, label: string | undefined): BridgePort {
  const win = fakeWindow();
  hub.attach(win, label);
  return createWebChannelBridge(win);
}

export function standIn(options?: Parameters<typeof createStandInHub>[0]) {
  return createStandInHub(options);
}

/** Lets queued promise work (channel connection, answers, broadcasts) run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

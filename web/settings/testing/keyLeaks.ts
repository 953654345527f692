// Where an API key must never appear: the console and the diagnostics log. The page's bridge is a
// stand-in while a test watches, so the diagnostics log's own writes land in its store files.
import { vi } from 'vitest';
import { setBridge } from '../../shell/bridge';
import { pageBridge, standIn } from '../../shell/testing/harness';

export interface KeyLeakWatch {
  /** Everything written to the console and saved to any store file of the stand-in shell, as one text. */
  seen(): string;
  stop(): void;
}

export function watchKeyLeaks(): KeyLeakWatch {
  const hub = standIn();
  const previous = setBridge(pageBridge(hub, 'settings'));
  const lines: unknown[][] = [];
  const spies = (['log', 'info', 'warn', 'error', 'debug'] as const).map((method) =>
    vi.spyOn(console, method).mockImplementation((...args: unknown[]) => void lines.push(args)),
  );
  return {
    seen: () =>
      JSON.stringify({
        console: lines.map((args) => args.map((a) => (a instanceof Error ? `${a.message} ${a.stack}` : a))),
        files: Object.fromEntries(hub.disk),
      }),
    stop: () => {
      spies.forEach((spy) => spy.mockRestore());
      setBridge(previous);
    },
  };
}

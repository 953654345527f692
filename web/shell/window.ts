// The page's own window. A page never operates another window: it asks the back end by command.
import { getBridge, type BridgePort, type Unlisten } from './bridge';

export type WindowLabel = 'main' | 'settings' | 'answer';

/** Event the shell sends to one window when it gains (true) or loses (false) the focus. */
export const FOCUS_CHANGED_EVENT = 'window-focus-changed';

export interface PageWindow {
  /** The label the shell gave this window; throws when the page runs outside the shell. */
  readonly label: string;
  show(): Promise<void>;
  hide(): Promise<void>;
  minimize(): Promise<void>;
  isMinimized(): Promise<boolean>;
  setSkipTaskbar(skip: boolean): Promise<void>;
  /** Starts moving the window with the pointer; call it from a primary-button press. */
  startDragging(): Promise<void>;
  onFocusChanged(handler: (focused: boolean) => void): Promise<Unlisten>;
}

export function createPageWindow(bridge: () => BridgePort): PageWindow {
  const call = (command: string, args: Record<string, unknown> = {}) =>
    bridge().invoke(`plugin:window|${command}`, args);
  return {
    get label(): string {
      const label = bridge().label;
      if (typeof label !== 'string') throw new Error('No window is known to this page: it does not run in the Sottovox shell');
      return label;
    },
    show: () => call('show').then(() => undefined),
    hide: () => call('hide').then(() => undefined),
    minimize: () => call('minimize').then(() => undefined),
    isMinimized: () => call('is_minimized').then((v) => v === true),
    setSkipTaskbar: (skip) => call('set_skip_taskbar', { skip }).then(() => undefined),
    startDragging: () => call('start_dragging').then(() => undefined),
    onFocusChanged: (handler) =>
      bridge().listen(FOCUS_CHANGED_EVENT, (e) => {
        if (typeof e.payload === 'boolean') handler(e.payload);
      }),
  };
}

/** The page's own window. */
export const currentWindow: PageWindow = createPageWindow(getBridge);

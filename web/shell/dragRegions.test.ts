import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installDragRegions } from './dragRegions';
import { pageBridge, settle, standIn } from './testing/harness';
import { createPageWindow } from './window';

// A header as the answer views build it: marked, with a marked title, an unmarked icon and controls.
const PAGE = `
  <header id="header" data-drag-region>
    <span id="title" data-drag-region>Sottovox</span>
    <span id="icon"><b id="icon-inner">*</b></span>
    <button id="copy"><span id="copy-label">Copy</span></button>
    <button id="grip" data-drag-region>::</button>
    <a id="link" href="https://example.com/">help</a>
    <input id="field" />
  </header>
  <main id="body"><p id="text">Answer</p></main>
`;

let hub: ReturnType<typeof standIn>;
let remove: () => void;

function press(target: EventTarget, init: MouseEventInit = {}): MouseEvent {
  const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, ...init });
  target.dispatchEvent(event);
  return event;
}

const byId = (id: string) => document.getElementById(id)!;
const starts = () => hub.callsOf('plugin:window|start_dragging').length;

beforeEach(() => {
  document.body.innerHTML = PAGE;
  hub = standIn();
  const bridge = pageBridge(hub, 'answer');
  const win = createPageWindow(() => bridge);
  remove = installDragRegions(document, () => win.startDragging());
});

afterEach(() => {
  remove();
  document.body.innerHTML = '';
});

describe('drag regions', () => {
  it.each([
    ['the marked header', 'header', {}, 1],
    ['a marked child', 'title', {}, 1],
    ['an unmarked child of a marked element', 'icon-inner', {}, 1],
    ['a marked control', 'grip', {}, 1],
    ['a button inside the region', 'copy', {}, 0],
    ['text inside that button', 'copy-label', {}, 0],
    ['a link inside the region', 'link', {}, 0],
    ['a text field inside the region', 'field', {}, 0],
    ['an element outside any region', 'text', {}, 0],
    ['the middle button on the header', 'header', { button: 1 }, 0],
    ['the secondary button on the header', 'header', { button: 2 }, 0],
  ] as const)('a press on %s starts %i move(s)', async (_what, id, init, expected) => {
    press(byId(id), init);
    await settle();
    expect(starts()).toBe(expected);
  });

  it('a press on the text itself counts as a press on its element', async () => {
    press(byId('title').firstChild!);
    await settle();
    expect(starts()).toBe(1);
  });

  it('consumes the press that moves the window, so it neither takes the focus nor selects text; a control keeps its press', () => {
    expect(press(byId('title')).defaultPrevented).toBe(true);
    expect(press(byId('copy')).defaultPrevented).toBe(false);
    expect(press(byId('text')).defaultPrevented).toBe(false);
  });

  it('leaves a press alone that the page cancelled, so a view that moves the window itself is not doubled', async () => {
    byId('title').addEventListener('mousedown', (e) => e.preventDefault());
    press(byId('title'));
    press(byId('header'));
    await settle();
    expect(starts()).toBe(1);
  });

  it('installs once per document and stops with its remover', async () => {
    const again = installDragRegions(document, () => Promise.reject('never called'));
    expect(again).toBe(remove);
    press(byId('header'));
    await settle();
    expect(starts()).toBe(1);
    remove();
    press(byId('header'));
    await settle();
    expect(starts()).toBe(1);
  });

  it('reports a refused move on the console instead of leaving the rejection unhandled', async () => {
    remove();
    hub.fail('plugin:window|start_dragging', 'window answer not found');
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const bridge = pageBridge(hub, 'answer');
    remove = installDragRegions(document, () => createPageWindow(() => bridge).startDragging());
    press(byId('header'));
    await settle();
    expect(errors).toHaveBeenCalledWith('Moving the window failed:', 'window answer not found');
    errors.mockRestore();
  });
});

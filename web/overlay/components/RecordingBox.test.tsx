import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { emptyStyles } from '../../ai/styles';
import { allOverlayElements } from '../looks';
import { RecordingBox, type RecordingBoxProps } from './RecordingBox';

afterEach(cleanup);

const base: RecordingBoxProps = {
  elements: allOverlayElements(),
  opacity: 0.8,
  language: 'en',
  status: 'Listening...',
  progress: '',
  handsFree: false,
  elapsedMs: 0,
  readAlongText: '',
  targetApp: { category: 'other', name: '' },
  styleSettings: emptyStyles,
  hotkeyLabel: 'F8',
};

function shown(props: Partial<RecordingBoxProps>) {
  const { container } = render(<RecordingBox {...base} {...props} />);
  const part = (name: string) => container.querySelector(`[data-overlay="${name}"]`) as HTMLElement | null;
  return { container, part, text: (name: string) => part(name)?.textContent ?? null };
}

// jsdom gives colours back as rgb(); compare through an element that parsed the hex.
function rgbOf(hex: string): string {
  const probe = document.createElement('span');
  probe.style.color = hex;
  return probe.style.color;
}

describe('RecordingBox', () => {
  it('holding the key: status with its progress, no hands-free parts', () => {
    const { text, part } = shown({ status: 'Refining thought...', progress: '2/3' });
    expect(text('status')).toBe('Refining thought... 2/3');
    expect(part('timer')).toBeNull();
    expect(part('hints')).toBeNull();
    expect(part('dot')).toBeNull();
  });

  it('hands-free in German: translated status, dot, timer, key hints, read-along', () => {
    const { text, part } = shown({
      language: 'de',
      status: 'Hands-free',
      handsFree: true,
      elapsedMs: 59_999,
      readAlongText: 'so far so good',
      hotkeyLabel: 'Strg+Leertaste',
    });
    expect(text('status')).toBe('Freihand');
    expect(text('timer')).toBe('00:59');
    expect(part('dot')?.getAttribute('aria-hidden')).toBe('true');
    expect(text('hints')).toBe('Strg+Leertaste beenden · Esc verwerfen');
    expect(text('read-along')).toBe('„so far so good“');
    expect(part('read-along')?.title).toBe('so far so good');
  });

  it('hands-free: the status line glows on its texts and dot, with no filter over the pulsing halo', () => {
    const { part } = shown({ status: 'Hands-free', handsFree: true, elapsedMs: 5_000 });
    const glow = '0 0 8px rgba(165,243,252,0.6)';
    const line = part('status-line');
    expect(line?.style.textShadow).toBe(glow);
    const halo = part('halo');
    expect(halo?.style.boxShadow).toBe(glow);
    expect((halo?.nextElementSibling as HTMLElement | null)?.style.boxShadow).toBe(glow);
    // A filter on the halo or anything around it is redrawn at every frame of its animation.
    for (let el: HTMLElement | null = halo ?? null; el; el = el.parentElement) expect(el.style.filter).toBe('');
  });

  it.each([
    [1_739_999, '28:59', '#ffccd3', false],
    [1_740_000, '29:00', '#ffd230', true],
  ])('hands-free at %i ms shows %s in %s; warning: %s', (elapsedMs, time, colour, warned) => {
    const { text, part } = shown({ handsFree: true, elapsedMs });
    expect(text('timer')).toBe(time);
    expect(part('timer')?.style.color).toBe(rgbOf(colour));
    expect(text('warning')).toBe(warned ? 'Auto-stop in under a minute' : null);
  });

  it.each([
    ['other', 'Slack', 'Style: Neutral', '#d1d5dc'],
    ['chat', 'Slack', 'Style: Chat', '#a2f4fd'],
  ] as const)('target line for category %s', (category, name, style, colour) => {
    const { text, part } = shown({ targetApp: { category, name } });
    expect(text('target')).toBe(`→ ${name} · ${style}`);
    expect((part('target')?.querySelector('span') as HTMLElement).style.color).toBe(rgbOf(colour));
  });

  it('every part off: only the canvas, 4 px padding, no background; read-along still shows in hands-free', () => {
    const off = { frame: false, status: false, timer: false, hints: false, target: false, warning: false };
    const held = shown({ elements: off, targetApp: { category: 'chat', name: 'Slack' } });
    const box = held.part('box') as HTMLElement;
    expect(box.children).toHaveLength(1);
    expect(box.firstElementChild?.tagName).toBe('CANVAS');
    expect(box.style.padding).toBe('4px');
    cleanup();
    const free = shown({ elements: off, handsFree: true, readAlongText: 'hello' });
    expect(free.text('read-along')).toBe('„hello“');
    expect(free.part('status-line')).toBeNull();
  });

  it('status off, timer on: in hands-free the line holds the dot and the timer only', () => {
    const { part, text } = shown({ elements: { ...allOverlayElements(), status: false }, handsFree: true, elapsedMs: 5000 });
    expect(part('status')).toBeNull();
    expect(text('status-line')).toBe('00:05');
    expect(part('dot')).not.toBeNull();
  });

  it('an untranslated text (a provider error) is shown as it is', () => {
    expect(shown({ language: 'de', status: 'Error: quota exceeded' }).text('status')).toBe('Error: quota exceeded');
  });
});

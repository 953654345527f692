import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { HelpBody, parseHelpBody } from './HelpBody';

afterEach(cleanup);

describe('HelpBody', () => {
  it.each([
    ['two lines with one line feed: one paragraph joined by a space', 'First line\nsecond line', [{ kind: 'paragraph', text: 'First line second line' }]],
    ['two bullet lines: a list of two', '• One\n• Two', [{ kind: 'list', items: ['One', 'Two'] }]],
    [
      'an introduction directly above bullets: one paragraph with the bullets in it',
      'Choose:\n• One\n• Two',
      [{ kind: 'paragraph', text: 'Choose: • One • Two' }],
    ],
    [
      'blocks at blank lines',
      'Intro\n\n• A\n• B\n\nEnd',
      [{ kind: 'paragraph', text: 'Intro' }, { kind: 'list', items: ['A', 'B'] }, { kind: 'paragraph', text: 'End' }],
    ],
    ['a bullet without its space is no list item', '•One\n• Two', [{ kind: 'paragraph', text: '•One • Two' }]],
    ['markup-like text stays text', '**bold** [link](x) <b>', [{ kind: 'paragraph', text: '**bold** [link](x) <b>' }]],
  ])('%s', (_name, text, blocks) => {
    expect(parseHelpBody(text)).toEqual(blocks);
  });

  it('draws paragraphs and lists with an accent marker per item', () => {
    const { container } = render(<HelpBody text={'Intro\nmore\n\n• A\n• B'} />);
    expect([...container.querySelectorAll('p')].map((p) => p.textContent)).toEqual(['Intro more']);
    const items = [...container.querySelectorAll('li')];
    expect(items.map((li) => li.textContent)).toEqual(['•A', '•B']);
    expect(items[0].querySelector('[aria-hidden="true"]')?.className).toContain('text-cyan-400');
    expect(container.innerHTML).not.toContain('<b>');
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import { createPageTranslator } from './translatePage';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let stop: (() => void) | undefined;
afterEach(() => {
  stop?.();
  stop = undefined;
  document.body.innerHTML = '';
});

function page(html: string) {
  document.body.innerHTML = html;
  return createPageTranslator(document);
}

describe('translatePage', () => {
  it('translates text nodes keeping their whitespace, and leaves near misses alone', () => {
    const translate = page('<p id="a"> Stop </p><p id="b">stop</p><p id="c">Stop!</p><p id="d">Loading...</p><p id="e">   </p>');
    stop = translate('de');
    const text = (id: string) => document.getElementById(id)!.textContent;
    expect([text('a'), text('b'), text('c'), text('d'), text('e')]).toEqual([' Stopp ', 'stop', 'Stop!', 'Lädt …', '   ']);
  });

  it('translates title, placeholder and aria-label and puts them back under "en"', () => {
    const translate = page('<textarea placeholder="Describe your bug or suggestion..."></textarea><button title="Clear shortcut" aria-label="Delete entry" data-x="Stop">x</button>');
    stop = translate('de');
    const area = document.querySelector('textarea')!;
    const button = document.querySelector('button')!;
    expect(area.getAttribute('placeholder')).toBe('Beschreibe den Fehler oder Vorschlag …');
    expect(button.getAttribute('title')).toBe('Kurzbefehl löschen');
    expect(button.getAttribute('aria-label')).toBe('Eintrag löschen');
    expect(button.getAttribute('data-x')).toBe('Stop');
    stop();
    stop = translate('en');
    expect(area.getAttribute('placeholder')).toBe('Describe your bug or suggestion...');
    expect(button.getAttribute('title')).toBe('Clear shortcut');
  });

  it('never touches anything inside translate="no", script or style, nor input values', () => {
    const translate = page(
      '<div translate="no" title="Stop"><span>Stop</span><input placeholder="Stop"></div>' +
        '<script>Stop</script><style>Stop</style><input value="Stop"><select><option value="Stop">Stop</option></select>',
    );
    stop = translate('de');
    expect(document.querySelector('span')!.textContent).toBe('Stop');
    expect(document.querySelector('div')!.getAttribute('title')).toBe('Stop');
    expect(document.querySelector('div input')!.getAttribute('placeholder')).toBe('Stop');
    expect(document.querySelector('script')!.textContent).toBe('Stop');
    expect(document.querySelector('style')!.textContent).toBe('Stop');
    expect((document.querySelector('body > input') as HTMLInputElement).value).toBe('Stop');
    const option = document.querySelector('option')!;
    expect([option.textContent, option.value]).toEqual(['Stopp', 'Stop']);
  });

  it('keeps a user word that equals a table key as written when it is marked translate="no"', async () => {
    const translate = page('<ul><li translate="no">Cancel</li><li>Cancel</li></ul>');
    stop = translate('de');
    const items = [...document.querySelectorAll('li')].map((li) => li.textContent);
    expect(items).toEqual(['Cancel', 'Abbrechen']);
  });

  it('follows added nodes, changed texts and changed attributes', async () => {
    const translate = page('<div id="root"></div>');
    stop = translate('de');
    const root = document.getElementById('root')!;
    const p = document.createElement('p');
    p.innerHTML = 'Listening...<b title="Help">Help</b>';
    root.appendChild(p);
    await flush();
    expect(p.textContent).toBe('Hört zu …Hilfe');
    expect(p.querySelector('b')!.getAttribute('title')).toBe('Hilfe');
    p.firstChild!.textContent = 'Processing...';
    p.querySelector('b')!.setAttribute('title', 'Cancel');
    await flush();
    expect(p.firstChild!.textContent).toBe('Verarbeite …');
    expect(p.querySelector('b')!.getAttribute('title')).toBe('Abbrechen');
  });

  it('after "de" and back to "en" shows every unchanged text in English again', async () => {
    const translate = page('<p>Edit Snippet</p><p>Edit snippet</p><p>Custom</p>');
    stop = translate('de');
    expect(document.body.textContent).toBe('Snippet bearbeitenSnippet bearbeitenBenutzerdefiniert');
    stop();
    stop = translate('en');
    expect(document.body.textContent).toBe('Edit SnippetEdit snippetCustom');
  });

  it('a page text set meanwhile stays, unless it is a German table text', async () => {
    const translate = page('<p id="a">Stop</p><p id="b">Stop</p><p id="c">Hallo</p>');
    stop = translate('de');
    document.querySelector('#a')!.firstChild!.textContent = 'Pause';
    await flush();
    stop();
    document.querySelector('#c')!.firstChild!.textContent = 'Snippet bearbeiten';
    stop = translate('en');
    expect(document.querySelector('#a')!.textContent).toBe('Pause');
    expect(document.querySelector('#b')!.textContent).toBe('Stop');
    expect(document.querySelector('#c')!.textContent).toBe('Edit snippet');
  });

  it('a node set to exactly the German text last written keeps its English source', async () => {
    const translate = page('<p>Stop</p>');
    stop = translate('de');
    const node = document.querySelector('p')!.firstChild!;
    node.textContent = 'Stopp';
    await flush();
    stop();
    stop = translate('en');
    expect(node.textContent).toBe('Stop');
  });

  it('stops following the page when stopped', async () => {
    const translate = page('<p></p>');
    stop = translate('de');
    stop();
    document.querySelector('p')!.textContent = 'Stop';
    await flush();
    expect(document.querySelector('p')!.textContent).toBe('Stop');
  });
});

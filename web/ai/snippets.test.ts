import { describe, expect, test } from 'vitest';
import { deepFreeze } from './testSupport';
import { expandSnippets, type VoiceSnippet } from './snippets';

const snip = (trigger: string, content: string, id = trigger): VoiceSnippet => ({ id, trigger, content });

describe('expandSnippets', () => {
  test.each<[string, string, VoiceSnippet[], string]>([
    [
      'longest trigger first, any white space run',
      'send it to My  Address at work please',
      [snip('my address', 'Home St. 1'), snip('my address at work', 'Office Rd. 9')],
      'send it to Office Rd. 9 please',
    ],
    ['shorter trigger still used elsewhere', 'my address', [snip('my address', 'Home'), snip('my address at work', 'Office')], 'Home'],
    ['no expansion inside a word', 'mfgs and mfg', [snip('mfg', 'Best regards')], 'mfgs and Best regards'],
    ['no expansion after underscore', 'x_mfg mfg', [snip('mfg', 'MFG!')], 'x_mfg MFG!'],
    ['trigger starting with a symbol expands after a letter', 'hello#sig', [snip('#sig', '— Anna')], 'hello— Anna'],
    ['trigger ending with a symbol may be followed by a letter', 'c++rocks', [snip('c++', 'C plus plus ')], 'C plus plus rocks'],
    ['"$1" and "$&" inserted literally', 'sig', [snip('sig', 'cost $1 and $& and $$')], 'cost $1 and $& and $$'],
    ['inserted content is not expanded again', 'a', [snip('a', 'b'), snip('b', 'c')], 'b'],
    ['case-insensitive, every occurrence', 'BRB then brb', [snip('brb', 'be right back')], 'be right back then be right back'],
    ['Unicode word ends', 'ÄÖü äöü', [snip('äöü', 'x')], 'x x'],
    ['Unicode letter before blocks', 'éabc', [snip('abc', 'x')], 'éabc'],
    ['trimmed trigger', 'hi there', [snip('  hi  ', 'Hello')], 'Hello there'],
    ['blank triggers ignored', 'text', [snip('  ', 'X')], 'text'],
    ['no snippets', 'text', [], 'text'],
    ['metacharacters literal', 'a.c abc (x)', [snip('a.c', '1'), snip('(x)', '2')], '1 abc 2'],
    ['equal lengths keep order', 'ab', [snip('ab', 'first', '1'), snip('AB', 'second', '2')], 'first'],
  ])('%s', (_name, text, snippets, expected) => {
    expect(expandSnippets(text, deepFreeze(snippets))).toBe(expected);
  });
});

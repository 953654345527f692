import { describe, expect, it } from 'vitest';
import { attachDiagnostics, feedbackMailLink, supportAmount, supportLink } from './feedback';

describe('the diagnostics attachment', () => {
  const log = Array.from({ length: 60 }, (_, i) => `line ${String(i).padStart(3, '0')} ${'x'.repeat(90)}`).join('\n');

  it.each([
    ['no diagnostics text', 'Short.', '', 'Short.'],
    ['a message of 3,780 characters (budget 100)', 'm'.repeat(3780), log, 'm'.repeat(3780)],
  ])('%s: the message unchanged', (_n, message, diagnostics, expected) => {
    expect(attachDiagnostics(message, diagnostics)).toBe(expected);
  });

  it('a message of 3,779 characters leaves a budget of 101: the last 101 characters follow the separator', () => {
    const message = 'm'.repeat(3779);
    expect(attachDiagnostics(message, log)).toBe(`${message}\n\n--- Diagnose ---\n${log.slice(-101)}`);
  });

  it('a short message and a long log: the log is cut from the front and the whole stays under 3,900', () => {
    const result = attachDiagnostics('Hi', log);
    expect(result.startsWith('Hi\n\n--- Diagnose ---\n')).toBe(true);
    expect(result.endsWith(log.slice(-100))).toBe(true);
    expect(result.length).toBe(3899);
  });
});

describe('the mail fallback', () => {
  it('a bug report without contact: subject, body lines and their encoding', () => {
    expect(
      feedbackMailLink('feedback@example.org', { category: 'Bug', version: '1.15.8', contact: '  ', message: '  It crashes & burns?\nTwice.  ' }),
    ).toBe(
      'mailto:feedback@example.org?subject=%5BSottovox%20Feedback%5D%20Bug%20(v1.15.8)' +
        '&body=Category%3A%20Bug%0AVersion%3A%20v1.15.8%0ASender%2FContact%3A%20Not%20provided%0A%0AMessage%3A%0AIt%20crashes%20%26%20burns%3F%0ATwice.',
    );
  });

  it('with a contact: the trimmed address', () => {
    const link = feedbackMailLink('a@b.c', { category: 'Other', version: '2.0.0', contact: ' me@x.y ', message: 'm' });
    expect(decodeURIComponent(link.split('&body=')[1])).toBe('Category: Other\nVersion: v2.0.0\nSender/Contact: me@x.y\n\nMessage:\nm');
  });
});

describe('the support amount', () => {
  it.each([
    ['2,50', 2.5],
    ['2,499', 2.5],
    ['1', 1],
    ['500', 500],
    ['1e2', 100],
    ['1.005', 1.01],
    [' 7 ', 7],
    ['0,99', null],
    ['500.01', null],
    ['501', null],
    ['', null],
    ['abc', null],
    ['3,5,0', null],
    ['Infinity', null],
  ])('"%s" -> %s', (text, amount) => {
    expect(supportAmount(text)).toBe(amount);
  });

  it('goes into the support page address in whole cents; without an amount the page itself', () => {
    expect(supportLink('https://pay.example/me', 2.5)).toBe('https://pay.example/me/2.50EUR');
    expect(supportLink('https://pay.example/me', 100)).toBe('https://pay.example/me/100.00EUR');
    expect(supportLink('https://pay.example/me')).toBe('https://pay.example/me');
  });
});

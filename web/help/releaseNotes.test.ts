import { afterEach, describe, expect, it } from 'vitest';
import { compareVersions, formatReleaseDate, releaseNotes, releaseNotesBetween } from './releaseNotes';
import { whatsNewRows } from './whatsNewRule';

const versions = (rows: { version: string }[]) => rows.map((r) => r.version);

describe('compareVersions', () => {
  it.each([
    ['1.15.10', '1.15.8', 1],
    ['1.15.8', '1.15.10', -1],
    ['1.15.10', '1.15.9', 1],
    ['1.2', '1.2.0', 0],
    ['1.2.0.0', '1.2', 0],
    ['1.2.1', '1.2', 1],
    ['1.15.8', '1.15.8-beta', 0],
    ['1.15.9-beta', '1.15.8', 1],
    ['x', '0', 0],
    ['1.x.5', '1.0.5', 0],
    ['2', '10', -1],
  ])('%s against %s', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe('the release notes', () => {
  it('are seven rows, newest first, each with a date and every text in both languages', () => {
    expect(releaseNotes.map((r) => [r.version, r.date, r.title.en, r.title.de, r.en.length, r.de.length])).toEqual([
      ['1.15.8', '2026-11-24', 'Just ask', 'Frag einfach', 7, 7],
      ['1.15.5', '2026-11-20', 'Hear it, see it, send it safely', 'Hören, sehen, sicher senden', 12, 12],
      ['1.15.3', '2026-11-19', 'Your styles, your apps', 'Deine Stile, dein Programm', 12, 12],
      ['1.15.2', '2026-11-19', 'Tap once, talk for minutes', 'Antippen, minutenlang reden', 6, 6],
      ['1.11.0', '2026-11-01', 'Lightweight dictation', 'Leichtgewichtiges Diktat', 1, 1],
      ['1.6.0', '2026-08-18', 'Several AI providers', 'Mehrere KI-Anbieter', 1, 1],
      ['1.2.0', '2026-03-03', 'Clipboard AI', 'Zwischenablage-KI', 1, 1],
    ]);
    for (const row of releaseNotes) {
      row.en.forEach((item, i) => {
        expect(item.trim()).not.toBe('');
        expect(row.de[i].trim()).not.toBe('');
        expect(row.de[i]).not.toBe(item);
      });
      for (const item of [...row.en, ...row.de]) expect(item).not.toMatch(/Windows|Credential Manager|Microsoft|installer/i);
    }
  });

  it('between two versions are the rows newer than the first and not newer than the second', () => {
    expect(versions(releaseNotesBetween('1.15.2', '1.15.8'))).toEqual(['1.15.8', '1.15.5', '1.15.3']);
    expect(versions(releaseNotesBetween('1.15.3', '1.15.5'))).toEqual(['1.15.5']);
    expect(versions(releaseNotesBetween('1.15.8', '1.15.8'))).toEqual([]);
    expect(versions(releaseNotesBetween('1.15.8', '1.15.2'))).toEqual([]);
  });
});

describe('the what’s-new rule', () => {
  it.each([
    ['an update from 1.15.2', '1.15.8', '1.15.2', true, ['1.15.8', '1.15.5', '1.15.3']],
    ['an update from 1.15.3', '1.15.8', '1.15.3', true, ['1.15.8', '1.15.5']],
    ['the version already seen', '1.15.8', '1.15.8', true, []],
    ['a downgrade', '1.15.5', '1.15.8', true, []],
    ['no version seen yet: only the running one', '1.15.8', null, true, ['1.15.8']],
    ['no version seen and no row for the running one', '1.15.9', null, true, []],
    ['onboarding not completed', '1.15.8', '1.15.2', false, []],
    ['onboarding not completed and nothing seen', '1.15.8', null, false, []],
  ])('%s', (_name, running, lastSeen, onboarded, expected) => {
    expect(versions(whatsNewRows(running, lastSeen, onboarded))).toEqual(expected);
  });
});

describe('release-note dates', () => {
  // Node reads TZ anew when it changes.
  const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
  const zone = env.TZ;
  afterEach(() => {
    if (zone === undefined) delete env.TZ;
    else env.TZ = zone;
  });

  it.each(['Pacific/Kiritimati', 'Pacific/Pago_Pago', 'UTC'])('do not shift a day in %s', (tz) => {
    env.TZ = tz;
    expect(formatReleaseDate('2026-11-24', 'en')).toBe('24 November 2026');
    expect(formatReleaseDate('2026-11-24', 'de')).toBe('24. November 2026');
    expect(formatReleaseDate('2026-03-01', 'en')).toBe('1 March 2026');
    expect(formatReleaseDate('2027-01-01', 'de')).toBe('1. Januar 2027');
  });
});

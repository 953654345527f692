import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { DiagnosticEntry } from '../../../shell/diagnostics';
import { DiagnosticsCard, type DiagnosticsPorts } from './DiagnosticsCard';

beforeAll(() => {
  // The shown times are local: pin the zone so the expectations are literal.
  vi.stubEnv('TZ', 'Europe/Berlin');
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const at = (i: number) => new Date(Date.UTC(2026, 0, 5, 14, 0, i % 60, 123) + Math.floor(i / 60) * 60_000).toISOString();

function log(count: number): DiagnosticEntry[] {
  return Array.from({ length: count }, (_, i) => ({ at: at(i), area: 'stt', provider: 'groq', status: 503, message: `failure ${i + 1}` }));
}

function ports(entries: DiagnosticEntry[]) {
  const state = { entries, reads: 0, clipboard: [] as string[], clipboardFails: false };
  const p: DiagnosticsPorts = {
    readDiagnostics: async () => {
      state.reads++;
      return state.entries;
    },
    clearDiagnostics: async () => {
      state.entries = [];
    },
    writeClipboard: async (text) => {
      if (state.clipboardFails) throw new Error('clipboard busy');
      state.clipboard.push(text);
    },
  };
  return { state, p };
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
}

const lines = () => Array.from(document.querySelectorAll('[data-diagnostics-lines] p')).map((p) => p.textContent);

describe('the diagnostics card', () => {
  it('is the anchor of the help topic "diagnostics" and keeps the translator off its lines', async () => {
    render(<DiagnosticsCard language="en" ports={ports(log(1)).p} />);
    await settle();
    const card = document.querySelector('[data-card="diagnostics"]')!;
    expect(card.getAttribute('data-help-topic')).toBe('diagnostics');
    expect(card.getAttribute('translate')).toBe('no');
  });

  it('empty: "no errors recorded", Copy and Clear disabled, "Nothing yet." when shown', async () => {
    render(<DiagnosticsCard language="en" ports={ports([]).p} />);
    await settle();
    expect(document.querySelector('[data-diagnostics-count]')!.textContent).toBe('no errors recorded');
    expect((screen.getByRole('button', { name: 'Copy' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Clear' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Show' }));
    await settle();
    expect(lines()).toEqual(['Nothing yet.']);
    expect(screen.getByRole('button', { name: 'Hide' })).toBeTruthy();
  });

  it('250 entries: the copy holds the last 200 oldest first, the shown lines are newest first in local time', async () => {
    const { state, p } = ports(log(250));
    render(<DiagnosticsCard language="en" ports={p} />);
    await settle();
    expect(document.querySelector('[data-diagnostics-count]')!.textContent).toBe('250 entries');
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await settle();
    const copied = state.clipboard[0].split('\n');
    expect(copied).toHaveLength(200);
    expect(copied[0]).toBe('2026-01-05 14:00:50 stt/groq 503: failure 51');
    expect(copied.at(-1)).toBe('2026-01-05 14:04:09 stt/groq 503: failure 250');
    fireEvent.click(screen.getByRole('button', { name: 'Show' }));
    await settle();
    expect(lines()).toHaveLength(250);
    expect(lines()[0]).toBe('05/01, 15:04:09 stt/groq 503: failure 250');
    expect(lines().at(-1)).toBe('05/01, 15:00:00 stt/groq 503: failure 1');
  });

  it('in German: the texts and the German time form; an entry without provider and status', async () => {
    render(<DiagnosticsCard language="de" ports={ports([{ at: '2026-07-01T08:09:10.000Z', area: 'microphone', message: 'NotAllowedError' }]).p} />);
    await settle();
    expect(document.querySelector('[data-card="diagnostics"] h3 > span')!.textContent).toBe('Diagnose');
    expect(document.querySelector('[data-diagnostics-count]')!.textContent).toBe('1 Einträge');
    expect(screen.getByText(/^Fehler mit der genauen Meldung des Anbieters/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Anzeigen' }));
    await settle();
    expect(lines()).toEqual(['01.07., 10:09:10 microphone: NotAllowedError']);
    expect(screen.getByRole('button', { name: 'Ausblenden' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Kopieren' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Leeren' })).toBeTruthy();
  });

  it('"Copied" for 2000 ms after a copy; a failed copy changes nothing', async () => {
    vi.useFakeTimers();
    const { state, p } = ports(log(2));
    render(<DiagnosticsCard language="en" ports={p} />);
    await settle();
    state.clipboardFails = true;
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await settle();
    expect(screen.queryByRole('button', { name: 'Copied' })).toBeNull();
    state.clipboardFails = false;
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await settle();
    expect(screen.getByRole('button', { name: 'Copied' })).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(1999));
    expect(screen.getByRole('button', { name: 'Copied' })).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.getByRole('button', { name: 'Copy' })).toBeTruthy();
  });

  it('reads when shown, on every Show/Hide click and after Clear', async () => {
    const { state, p } = ports(log(3));
    render(<DiagnosticsCard language="en" ports={p} />);
    await settle();
    expect(state.reads).toBe(1);
    fireEvent.click(screen.getByRole('button', { name: 'Show' }));
    fireEvent.click(screen.getByRole('button', { name: 'Hide' }));
    await settle();
    expect(state.reads).toBe(3);
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    await settle();
    expect(state.reads).toBe(4);
    expect(document.querySelector('[data-diagnostics-count]')!.textContent).toBe('no errors recorded');
  });
});

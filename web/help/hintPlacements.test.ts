import { describe, expect, it } from 'vitest';
import { settingsSections } from '../settings/sections';
import { findHelpTopic, helpTopics } from './helpTopics';
import { helpHintPlacements } from './hintPlacements';

// The settings pages' sources, as text.
const pageSources = import.meta.glob(['../settings/**/*.tsx', '../settings/**/*.ts', '!../settings/**/*.test.*'], {
  query: '?raw',
  import: 'default',
  eager: true,
}) as Record<string, string>;

describe('the hint placements', () => {
  it('name a topic and a section every time', () => {
    const sections = new Set(settingsSections.map((s) => s.id));
    for (const p of helpHintPlacements) {
      expect(findHelpTopic(p.topic), p.topic).not.toBeNull();
      expect(sections.has(p.section), p.section).toBe(true);
    }
  });

  it('leave exactly the ten topics that are reached through the Help page alone', () => {
    const hinted = new Set(helpHintPlacements.map((p) => p.topic));
    expect(helpTopics.filter((t) => !hinted.has(t.id)).map((t) => t.id)).toEqual([
      'how-it-works', 'hold', 'providers', 'clipboard', 'insert-method', 'updates', 'not-typing', 'privacy', 'background', 'support',
    ]);
  });

  it('every anchor the settings pages write names a topic, with an align the table gives it', () => {
    const found: string[] = [];
    expect(Object.keys(pageSources).length).toBeGreaterThan(20);
    for (const [file, text] of Object.entries(pageSources)) {
      for (const m of text.matchAll(/<HelpHint\s+topic="([^"]*)"(?:\s+align="(left|right)")?/g)) {
        found.push(m[1]);
        expect(findHelpTopic(m[1]), `${file}: ${m[1]}`).not.toBeNull();
        const aligns = helpHintPlacements.filter((p) => p.topic === m[1]).map((p) => p.align);
        expect(aligns, `${file}: ${m[1]}`).toContain(m[2] ?? 'left');
      }
      for (const m of text.matchAll(/data-help-topic="([^"]*)"/g)) {
        found.push(m[1]);
        expect(findHelpTopic(m[1]), `${file}: ${m[1]}`).not.toBeNull();
      }
    }
    // The pages built so far place their hints (more come with the pages still to be built).
    expect(found).toEqual(expect.arrayContaining(['dictionary', 'snippets', 'styles', 'question', 'translate', 'auto-style']));
  });
});

// Which component the content pane shows for each section. Each section's component lives in its
// page's folder, so pages are built side by side without touching the frame.
import type { ComponentType } from 'react';
import type { SectionId } from '../sections';
import { AboutSection } from './about/AboutSection';
import { DictionarySection } from './dictionary/DictionarySection';
import { HelpSection } from './help/HelpSection';
import { HistorySection } from './history/HistorySection';
import { InsertionSection } from './insertion/InsertionSection';
import { ProviderSection } from './provider/ProviderSection';
import { RecordingSection } from './recording/RecordingSection';
import type { SectionProps } from './sectionProps';
import { ShortcutsSection } from './shortcuts/ShortcutsSection';
import { SnippetsSection } from './snippets/SnippetsSection';
import { TextStyleSection } from './textStyle/TextStyleSection';

export const sectionPages: Readonly<Record<SectionId, ComponentType<SectionProps>>> = Object.freeze({
  recording: RecordingSection,
  provider: ProviderSection,
  filters: TextStyleSection,
  dictionary: DictionarySection,
  snippets: SnippetsSection,
  insertion: InsertionSection,
  toggles: ShortcutsSection,
  history: HistorySection,
  help: HelpSection,
  support: AboutSection,
});

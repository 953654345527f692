// Where the settings pages place their "?" hints: section, the place, the topic and the side the
// tooltip opens to. The pages draw the hints; this table is what they follow and what the tests
// hold them to.
import type { SectionId } from '../settings/sections';

export interface HintPlacement {
  section: SectionId;
  place: string;
  topic: string;
  align: 'left' | 'right';
}

export const helpHintPlacements: readonly HintPlacement[] = Object.freeze([
  { section: 'recording', place: 'beside the page heading “Recording”', topic: 'hands-free', align: 'left' },
  { section: 'recording', place: 'at the right of the header of the card “Activation”', topic: 'hotkey', align: 'right' },
  { section: 'recording', place: 'beside “How the key works” above the two modes', topic: 'activation', align: 'left' },
  { section: 'recording', place: 'beside “Switch to hands-free while talking” in “Activation – advanced”', topic: 'switch-hands-free', align: 'left' },
  { section: 'recording', place: 'in the label “Overlay opacity” in “Overlay – advanced”', topic: 'overlay-opacity', align: 'left' },
  { section: 'recording', place: 'in the label “Overlay position” in “Overlay – advanced”', topic: 'overlay-position', align: 'left' },
  { section: 'recording', place: 'beside the heading “Microphone” of the microphone card', topic: 'microphone', align: 'right' },
  { section: 'provider', place: 'beside the page heading “AI provider”', topic: 'api-key', align: 'left' },
  { section: 'filters', place: 'beside the page heading “Text & style”', topic: 'styles', align: 'left' },
  { section: 'filters', place: 'beside the heading “Ask a question”', topic: 'question', align: 'right' },
  { section: 'filters', place: 'beside the heading “Output Language (Auto-Translate)”', topic: 'translate', align: 'right' },
  { section: 'filters', place: 'beside the heading “Adapt to the app” in the app styles block', topic: 'auto-style', align: 'left' },
  { section: 'dictionary', place: 'beside the page heading “Personal Dictionary”', topic: 'dictionary', align: 'left' },
  { section: 'snippets', place: 'beside the page heading “Voice Snippets (Macros)”', topic: 'snippets', align: 'left' },
  { section: 'toggles', place: 'beside the page heading “Keyboard & voice shortcuts”', topic: 'feature-shortcuts', align: 'left' },
  { section: 'history', place: 'beside the page heading “History & privacy”', topic: 'history', align: 'left' },
  { section: 'support', place: 'beside the heading “Diagnostics” of the Diagnostics card', topic: 'diagnostics', align: 'left' },
  { section: 'support', place: 'at the end of the feedback checkbox text “Attach the latest error messages …”', topic: 'diagnostics', align: 'left' },
]);

// Handlers of the dictionary and snippets pages: the lists change in the page state first, then
// the whole list is written and saved. Blank input is ignored silently and the fields keep it.
import type { VoiceSnippet } from '../../../ai/snippets';
import type { DictionaryEntry } from '../../../ai/vocabulary';
import { writeSetting } from '../../../shell/store';
import type { SettingsHandlerContext } from '../../state/handlerContext';
import { newEntryId } from './entryIds';

const blank = (text: string) => text.trim() === '';

/** The settings window's content pane, where the snippet editor sits at the top. */
function scrollPaneToTop() {
  const pane = document.querySelector('[data-help-boundary]');
  if (pane && typeof pane.scrollTo === 'function') pane.scrollTo({ top: 0, behavior: 'smooth' });
}

export function createDictionaryHandlers({ state, ports }: SettingsHandlerContext) {
  async function addDictionaryEntry(incorrect: string, correct: string) {
    if (blank(incorrect) || blank(correct)) return;
    const entry: DictionaryEntry = { id: newEntryId(state.dictionary), incorrect: incorrect.trim(), correct: correct.trim() };
    const next = [...state.dictionary, entry];
    state.setDictionary(next);
    await writeSetting(ports.store, 'personal-dictionary', next);
  }

  const writeSnippets = async (next: VoiceSnippet[]) => {
    state.setSnippets(next);
    await writeSetting(ports.store, 'voice-snippets', next);
  };

  return {
    addDictionaryEntry,
    async handleAddWord() {
      const { newIncorrect, newCorrect } = state;
      if (blank(newIncorrect) || blank(newCorrect)) return;
      state.setNewIncorrect('');
      state.setNewCorrect('');
      await addDictionaryEntry(newIncorrect, newCorrect);
    },
    async handleRemoveWord(id: string) {
      const next = state.dictionary.filter((entry) => entry.id !== id);
      state.setDictionary(next);
      await writeSetting(ports.store, 'personal-dictionary', next);
    },
    async handleSaveSnippet() {
      const { newSnippetTrigger, newSnippetContent, editingSnippetId, snippets } = state;
      if (blank(newSnippetTrigger) || blank(newSnippetContent)) return;
      const trigger = newSnippetTrigger.trim();
      const content = newSnippetContent.trim();
      const next =
        editingSnippetId !== null
          ? snippets.map((snippet) => (snippet.id === editingSnippetId ? { ...snippet, trigger, content } : snippet))
          : [...snippets, { id: newEntryId(snippets), trigger, content }];
      state.setNewSnippetTrigger('');
      state.setNewSnippetContent('');
      state.setEditingSnippetId(null);
      await writeSnippets(next);
    },
    async handleEditSnippet(snippet: VoiceSnippet) {
      state.setNewSnippetTrigger(snippet.trigger);
      state.setNewSnippetContent(snippet.content);
      state.setEditingSnippetId(snippet.id);
      scrollPaneToTop();
    },
    async handleCancelEditSnippet() {
      state.setNewSnippetTrigger('');
      state.setNewSnippetContent('');
      state.setEditingSnippetId(null);
    },
    async handleRemoveSnippet(id: string) {
      // The editor keeps the user's text; when its snippet is gone it leaves edit mode, so saving
      // adds the text as a new snippet instead of dropping it.
      if (state.editingSnippetId === id) state.setEditingSnippetId(null);
      await writeSnippets(state.snippets.filter((snippet) => snippet.id !== id));
    },
  };
}

// The section "snippets" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { SnippetsPage } from './SnippetsPage';

export function SnippetsSection({ settings }: SectionProps) {
  return (
    <SnippetsPage
      label={settings.label}
      snippets={settings.snippets}
      editingSnippetId={settings.editingSnippetId}
      newSnippetTrigger={settings.newSnippetTrigger}
      setNewSnippetTrigger={settings.setNewSnippetTrigger}
      newSnippetContent={settings.newSnippetContent}
      setNewSnippetContent={settings.setNewSnippetContent}
      handleSaveSnippet={settings.handleSaveSnippet}
      handleEditSnippet={settings.handleEditSnippet}
      handleCancelEditSnippet={settings.handleCancelEditSnippet}
      handleRemoveSnippet={settings.handleRemoveSnippet}
    />
  );
}

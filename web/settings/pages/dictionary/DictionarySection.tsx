// The section "dictionary" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { DictionaryPage } from './DictionaryPage';

export function DictionarySection({ settings }: SectionProps) {
  return (
    <DictionaryPage
      appLanguage={settings.appLanguage}
      label={settings.label}
      dictionary={settings.dictionary}
      newIncorrect={settings.newIncorrect}
      setNewIncorrect={settings.setNewIncorrect}
      newCorrect={settings.newCorrect}
      setNewCorrect={settings.setNewCorrect}
      addDictionaryEntry={settings.addDictionaryEntry}
      handleAddWord={settings.handleAddWord}
      handleRemoveWord={settings.handleRemoveWord}
    />
  );
}

// The section "history" of the settings window: hands its page the members it needs.
import type { SectionProps } from '../sectionProps';
import { HistoryPage } from './HistoryPage';
import type { StoredHistoryEntry } from './recordings';

export function HistorySection({ settings: s }: SectionProps) {
  return (
    <HistoryPage
      appLanguage={s.appLanguage}
      label={s.label}
      history={s.history as StoredHistoryEntry[]}
      historyLimit={s.historyLimit}
      hoveredIndex={s.hoveredIndex}
      setHoveredIndex={s.setHoveredIndex}
      playingIndex={s.playingIndex}
      playingAudio={s.playingAudio}
      visualizerStyle={s.visualizerStyle}
      handleClearHistory={s.handleClearHistory}
      handleHistoryLimitChange={s.handleHistoryLimitChange}
      playEntry={s.playEntry}
      handleRemoveHistoryEntry={s.handleRemoveHistoryEntry}
    />
  );
}

import type { Settings } from '../state/useSettings';

/** What every section component receives from the frame: the whole settings object, from which it passes its page what it needs. */
export interface SectionProps {
  settings: Settings;
}

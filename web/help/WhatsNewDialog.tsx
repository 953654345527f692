// The notes of the versions new since the last one seen; not built yet, so it shows nothing.
import type { ReleaseNote } from './releaseNoteTypes';

export interface WhatsNewDialogProps {
  lang: string;
  entries: ReleaseNote[];
  onClose: () => void;
}

export function WhatsNewDialog(_props: WhatsNewDialogProps) {
  return null;
}

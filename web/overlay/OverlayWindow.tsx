// Placeholder overlay page: draws nothing of its own, so the transparent window stays empty.
import { useI18n } from '../shell/i18n';

export function OverlayWindow() {
  useI18n();
  return <div translate="no" data-page="overlay" />;
}

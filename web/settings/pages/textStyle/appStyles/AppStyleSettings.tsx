// The app-specific writing styles and app assignments; built next.
import type { UiLanguage } from '../../../../shell/translations';

export function AppStyleSettings(_props: { language: UiLanguage }) {
  return null;
}

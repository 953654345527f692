// The onboarding shown to a new user; not built yet, so it shows nothing.
import type { UiLanguage } from '../shell/translations';

export interface OnboardingProps {
  language: UiLanguage;
  hotkeyLabel: string;
  onFinish: () => void;
}

export function Onboarding(_props: OnboardingProps) {
  return null;
}

// Handlers of the onboarding; none yet.
import type { SettingsHandlerContext } from '../settings/state/handlerContext';

export function createOnboardingHandlers(_context: SettingsHandlerContext) {
  return {};
}

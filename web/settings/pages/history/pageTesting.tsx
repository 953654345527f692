// Test helpers of the history and about pages: the whole settings window over the stand-in ports,
// with the shell's file, clipboard, opener and diagnostics services on a stand-in hub.
import { fireEvent } from '@testing-library/react';
import type { SectionId } from '../../sections';
import type { TestSettingsPorts } from '../../testing/settingsPorts';
import { flush, openSection, type Hub } from '../textStyle/pageTesting';

export { endModuleShell, flush, moduleValue } from '../textStyle/pageTesting';

/** Opens the settings window with `stored` (bare values) and goes to "history" or "support". */
export async function openPage(
  section: Extract<SectionId, 'history' | 'support'>,
  stored: Record<string, unknown> = {},
): Promise<{ ports: TestSettingsPorts; hub: Hub }> {
  const opened = await openSection('filters', stored);
  fireEvent.click(document.querySelector(`aside button[data-section="${section}"]`)!);
  await flush();
  return opened;
}

// Test helpers of the Text & style pages: the whole settings window over the stand-in ports, with
// the module store handles (read-along, insertion choices, app styles) on a stand-in shell whose
// disk holds the same stored values.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { setBridge } from '../../../shell/bridge';
import { I18nProvider } from '../../../shell/i18n';
import { pageBridge, settle, standIn } from '../../../shell/testing/harness';
import type { SectionId } from '../../sections';
import { SettingsWindow } from '../../SettingsWindow';
import { settingsPorts, type TestSettingsPorts } from '../../testing/settingsPorts';

export type Hub = ReturnType<typeof standIn>;

export async function flush(rounds = 40) {
  await act(async () => {
    await settle(rounds);
  });
}

/** A stand-in shell for the module store handles, its "settings.json" holding `stored` (bare values). */
export function moduleShell(stored: Record<string, unknown> = {}): Hub {
  const wrapped = Object.fromEntries(Object.entries(stored).map(([k, v]) => [k, { value: v }]));
  const hub = standIn({ disk: { 'settings.json': wrapped } });
  hub.handle('open_apps', () => []);
  setBridge(pageBridge(hub, 'settings'));
  return hub;
}

export function endModuleShell() {
  setBridge(undefined);
}

/** The module store's value of a key (unwrapped), as the stand-in shell holds it now. */
export function moduleValue(hub: Hub, key: string): unknown {
  return (hub.store('settings.json').get(key) as { value?: unknown } | undefined)?.value;
}

const subnavTitles: Record<string, string> = {
  filters: 'Text & style',
  dictionary: 'Dictionary',
  snippets: 'Snippets',
  insertion: 'Insertion & clipboard',
};

/**
 * Opens the settings window (English unless stored "app-language" says otherwise) and goes to one of
 * the Text & style sections.
 */
export async function openSection(
  section: SectionId,
  stored: Record<string, unknown> = {},
  keys: Record<string, string> = {},
): Promise<{ ports: TestSettingsPorts; hub: Hub }> {
  const all = { 'has-completed-onboarding': true, ...stored };
  const hub = moduleShell(all);
  const ports = settingsPorts(all, keys);
  render(
    <I18nProvider ports={ports.i18n}>
      <SettingsWindow ports={ports} />
    </I18nProvider>,
  );
  await flush();
  // The loader waits for the model list before its later steps.
  await act(async () => ports.modelRequests.forEach((r) => r.answer([])));
  await flush();
  const sidebar = screen.getByRole('navigation', { name: /^(Settings|Einstellungen)$/ });
  fireEvent.click(within(sidebar).getAllByRole('button')[2]);
  if (section !== 'filters') {
    const subnav = screen.getByRole('navigation', { name: /^(Text & style|Text & Stil)$/ });
    fireEvent.click(within(subnav).getAllByRole('button').find((b) => b.getAttribute('data-section') === section)!);
  }
  await flush();
  return { ports, hub };
}

export { subnavTitles };

// Shared steps of the settings-page browser tests: open the settings window with stored values
// (bare values, wrapped as the store keeps them) and go to one section.
import { after, before } from 'node:test';
import { launchBrowser, openWindow, serveDist } from './harness.mjs';

/** The built pages served and a browser started for the file's tests: `env.server`, `env.chrome`. */
export function withBrowser() {
  const env = {};
  before(async () => {
    env.server = await serveDist();
    env.chrome = await launchBrowser();
  });
  after(async () => {
    await env.chrome?.close();
    await env.server?.close();
  });
  return env;
}

export function settingsDisk(stored = {}) {
  const all = { 'has-completed-onboarding': true, ...stored };
  return { 'settings.json': Object.fromEntries(Object.entries(all).map(([k, v]) => [k, { value: v }])) };
}

/** Opens "settings" and shows `section` ("filters", or one of the Text & style sub-sections). */
export async function openSettingsSection(browser, origin, section, { stored = {}, commands = {}, locale } = {}) {
  const opened = await openWindow(browser, origin, { label: 'settings', disk: settingsDisk(stored), commands, locale });
  const { page } = opened;
  await page.waitForSelector('[data-page="settings"]', { state: 'attached' });
  await page.click('aside button[data-section="filters"]');
  if (section !== 'filters') await page.click(`main nav button[data-section="${section}"]`);
  await page.waitForSelector(`[data-section-page="${section}"]`);
  return opened;
}

/** What the shell's store holds now for a key of "settings.json" (unwrapped). */
export function storedValue(page, key) {
  return page.evaluate((k) => window.__standIn.store('settings.json').get(k)?.value, key);
}

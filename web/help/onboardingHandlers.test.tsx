import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { I18nProvider } from '../shell/i18n';
import { useSettings } from '../settings/state/useSettings';
import { settingsPorts, type TestSettingsPorts } from '../settings/testing/settingsPorts';

afterEach(cleanup);

/** The window's state with the onboarding shown (not completed) and the loader's model list answered. */
async function withOnboarding(stored: Record<string, unknown>, keys: Record<string, string> = {}) {
  const ports = settingsPorts(stored, keys);
  const wrapper = ({ children }: { children?: ReactNode }) => <I18nProvider ports={ports.i18n}>{children}</I18nProvider>;
  const hook = renderHook(() => useSettings(ports), { wrapper });
  await waitFor(() => expect(hook.result.current.showOnboarding).toBe(true));
  ports.modelRequests[0].answer([]);
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
  act(() => hook.result.current.setActiveTab('help'));
  return { ports, hook };
}

const requests = (ports: TestSettingsPorts) => ports.modelRequests.map((r) => [r.provider, r.key]);

describe('handleOnboardingFinished', () => {
  it('with "groq" selected: hides the onboarding, shows Recording, and puts the verified key into the key field and the model list', async () => {
    const { ports, hook } = await withOnboarding({});
    await act(() => {
      void hook.result.current.handleOnboardingFinished('gsk_verified');
      return Promise.resolve();
    });
    const s = hook.result.current;
    expect(s.showOnboarding).toBe(false);
    expect(s.activeTab).toBe('recording');
    expect(s.providerApiKeys.groq).toBe('gsk_verified');
    expect(s.apiKeyInput).toBe('gsk_verified');
    expect(s.apiKeyStatus).toBe('saved');
    expect(requests(ports)).toEqual([
      ['groq', ''],
      ['groq', 'gsk_verified'],
    ]);
  });

  it('with another provider selected: the key goes to "groq" only; the key field and the models stay', async () => {
    const { ports, hook } = await withOnboarding({ 'selected-provider': 'openai' }, { openai: 'sk-openai' });
    await act(() => hook.result.current.handleOnboardingFinished('gsk_verified'));
    const s = hook.result.current;
    expect(s.activeTab).toBe('recording');
    expect(s.providerApiKeys).toMatchObject({ groq: 'gsk_verified', openai: 'sk-openai' });
    expect(s.apiKeyInput).toBe('sk-openai');
    expect(requests(ports)).toEqual([['openai', 'sk-openai']]);
  });

  it('without a verified key: only hides the onboarding and shows Recording', async () => {
    const { ports, hook } = await withOnboarding({}, { groq: 'gsk_old' });
    await act(() => hook.result.current.handleOnboardingFinished(null));
    const s = hook.result.current;
    expect([s.showOnboarding, s.activeTab, s.apiKeyInput, s.providerApiKeys.groq]).toEqual([false, 'recording', 'gsk_old', 'gsk_old']);
    expect(requests(ports)).toEqual([['groq', 'gsk_old']]);
  });
});

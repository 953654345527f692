import { act, cleanup, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { watchKeyLeaks, type KeyLeakWatch } from '../../testing/keyLeaks';
import type { ModelInfo } from '../../../ai/providers';
import { I18nProvider } from '../../../shell/i18n';
import { useSettings, type Settings } from '../../state/useSettings';
import { ProviderSection } from './ProviderSection';
import { settingsPorts, type TestSettingsPorts } from '../../testing/settingsPorts';


const models = (...ids: string[]): ModelInfo[] => ids.map((id) => ({ id, pricingLabel: '' }));

afterEach(() => {
  cleanup();
  leaks.stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

let leaks: KeyLeakWatch;
beforeEach(() => {
  leaks = watchKeyLeaks();
});

const settle = () =>
  act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });

/** A keyring behind ports.invoke: the secret commands, with a refusal the test can switch on. */
function withKeyring(ports: TestSettingsPorts, refuse?: string) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  ports.invoke = (command, args) => {
    calls.push([command, args]);
    if (refuse !== undefined && command === 'secret_set') return Promise.reject(refuse);
    return Promise.resolve(null);
  };
  return calls;
}

/** The window's settings as of its last render. */
let current: Settings;

function Page({ ports }: { ports: TestSettingsPorts }) {
  current = useSettings(ports);
  return <ProviderSection settings={current} />;
}

/** The AI provider page on the window's state, with the loader's model request answered. */
async function openPage(stored: Record<string, unknown> = {}, keys: Record<string, string> = {}, firstList: ModelInfo[] = []) {
  const ports = settingsPorts({ 'has-completed-onboarding': true, ...stored }, keys);
  const calls = withKeyring(ports);
  render(
    <I18nProvider ports={ports.i18n}>
      <Page ports={ports} />
    </I18nProvider>,
  );
  await waitFor(() => expect(ports.store.log).toContain('get:has-completed-onboarding'));
  await settle();
  if (ports.modelRequests.length > 0) {
    ports.modelRequests[0].answer(firstList);
    await settle();
  }
  return { ports, calls };
}

const select = () => screen.queryByRole('combobox', { name: 'Active model' }) as HTMLSelectElement | null;
const options = () => Array.from(select()?.options ?? []).map((o) => o.textContent);
const statusLine = () => document.querySelector('[data-model-status]')?.textContent;
const keyField = () => screen.getByLabelText(/API key$/) as HTMLInputElement;
const dots = () => Array.from(document.querySelectorAll('[data-key-dot]')).map((d) => d.closest('[data-provider]')!.getAttribute('data-provider'));
const saveButton = () => document.querySelector('[data-save-key]') as HTMLButtonElement;

describe('the AI provider page', () => {
  it('shows only the lock note without a key; one typed character shows the model step', async () => {
    await openPage();
    expect(document.querySelector('[data-model-lock]')!.textContent).toBe(
      '🔒 Enter and save your Groq API Key above to unlock live model selection & prices.',
    );
    expect(select()).toBeNull();
    fireEvent.change(keyField(), { target: { value: 'g' } });
    expect(document.querySelector('[data-model-lock]')).toBeNull();
    expect(statusLine()).toBe('No models found or error reaching API.');
    expect(options()).toEqual(['openai/gpt-oss-20b']);
  });

  it('masks the key field and keeps it from the browser\'s form memory', async () => {
    await openPage({}, { groq: 'gsk_stored' });
    expect(keyField().type).toBe('password');
    expect(keyField().getAttribute('autocomplete')).toBe('off');
    expect(keyField().value).toBe('gsk_stored');
  });

  it('lists the recommended model first, the rest by id, with prices; keeps the stored model as the only option on a 401', async () => {
    const list: ModelInfo[] = [
      { id: 'openai/gpt-4o-mini', pricingLabel: '$0.15 / 1M in | $0.60 / 1M out' },
      { id: 'anthropic/claude-3-haiku', pricingLabel: 'Free' },
      { id: 'google/gemini-2.5-flash', pricingLabel: '' },
    ];
    const { ports } = await openPage({ 'selected-provider': 'openrouter', 'normal-models': { openrouter: 'openai/gpt-4o-mini' } }, { openrouter: 'sk-or-1' }, list);
    expect(options()).toEqual([
      'openai/gpt-4o-mini (recommended) — $0.15 / 1M in | $0.60 / 1M out',
      'anthropic/claude-3-haiku — Free',
      'google/gemini-2.5-flash',
    ]);
    expect(statusLine()).toBe('Loaded 3 available models from OpenRouter.');

    fireEvent.click(document.querySelector('[data-refresh-models]')!);
    ports.modelRequests[1].fail(new Error('HTTP 401'));
    await settle();
    expect(statusLine()).toBe('No models found or error reaching API.');
    expect(options()).toEqual(['openai/gpt-4o-mini']);
    expect(ports.store.data.get('normal-models')).toEqual({ openrouter: 'openai/gpt-4o-mini' });
  });

  it('two quick refreshes answered in reverse order: only the second list shows and loading ends', async () => {
    const { ports } = await openPage({}, { groq: 'gsk_1' }, models('openai/gpt-oss-20b'));
    const refresh = document.querySelector('[data-refresh-models]') as HTMLButtonElement;
    fireEvent.click(refresh);
    // The button is disabled while a list loads: the second refresh comes through the handler.
    const { loadLiveModels } = current;
    act(() => void loadLiveModels('groq', 'gsk_1'));
    expect(ports.modelRequests).toHaveLength(3);
    ports.modelRequests[2].answer(models('openai/gpt-oss-20b', 'second-list'));
    await settle();
    ports.modelRequests[1].answer(models('openai/gpt-oss-20b', 'first-list'));
    await settle();
    expect(options()).toEqual(['openai/gpt-oss-20b (recommended)', 'second-list']);
    expect(refresh.disabled).toBe(false);
    expect(refresh.textContent).toBe('↻ Refresh models');
    expect(select()!.disabled).toBe(false);
  });

  it('replaces a stored model the list lacks, for the selected provider only, and names both', async () => {
    const { ports } = await openPage({ 'normal-models': { groq: 'llama-old', openai: 'gpt-retired' } }, { groq: 'gsk_1', openai: 'sk-1' }, [
      { id: 'llama-3.3-70b-versatile', pricingLabel: '' },
      { id: 'openai/gpt-oss-20b', pricingLabel: '' },
    ]);
    expect(ports.store.data.get('normal-models')).toEqual({ groq: 'openai/gpt-oss-20b', openai: 'gpt-retired' });
    expect(ports.store.data.get('selected-model')).toBe('openai/gpt-oss-20b');
    expect(screen.getByRole('status').textContent).toBe('“llama-old” is no longer offered by Groq. Switched to “openai/gpt-oss-20b”.');
    expect(select()!.value).toBe('openai/gpt-oss-20b');

    // A list for a provider that is not the stored selection replaces nothing.
    const { loadLiveModels } = current;
    act(() => void loadLiveModels('openai', 'sk-1'));
    ports.modelRequests.at(-1)!.answer(models('gpt-4o-mini'));
    await settle();
    expect(ports.store.data.get('normal-models')).toEqual({ groq: 'openai/gpt-oss-20b', openai: 'gpt-retired' });
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('stores a typed key, marks the provider, loads its models and shows "Saved ✓" 400 ms later', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { ports, calls } = await openPage({ 'selected-provider': 'openai' });
    fireEvent.change(keyField(), { target: { value: '  sk-new  ' } });
    fireEvent.keyDown(keyField(), { key: 'Enter' });
    await settle();
    expect(calls).toEqual([['secret_set', { name: 'openai-api-key', value: 'sk-new' }]]);
    expect(dots()).toEqual(['openai']);
    expect(ports.modelRequests.at(-1)!.key).toBe('sk-new');
    ports.modelRequests.at(-1)!.answer(models('gpt-4o-mini'));
    await settle();
    expect(saveButton().textContent).toBe('Saving…');
    await act(async () => void vi.advanceTimersByTime(400));
    expect(saveButton().textContent).toBe('Saved ✓');
    expect(keyField().value).toBe('  sk-new  ');
  });

  it('saving an empty field deletes the key: the dot goes, the lock note returns, "Saved ✓" after 400 ms', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { ports, calls } = await openPage({}, { groq: 'gsk_old' }, models('openai/gpt-oss-20b'));
    expect(dots()).toEqual(['groq']);
    fireEvent.change(keyField(), { target: { value: '   ' } });
    fireEvent.click(saveButton());
    await settle();
    expect(calls).toEqual([['secret_delete', { name: 'groq-api-key' }]]);
    expect(dots()).toEqual([]);
    // An empty key asks the provider for nothing; the page still counts it as a (stale-free) load.
    expect(ports.modelRequests.at(-1)!.key).toBe('');
    ports.modelRequests.at(-1)!.answer([]);
    await settle();
    // The blank field and no stored key: only the lock note.
    expect(document.querySelector('[data-model-lock]')).not.toBeNull();
    expect(select()).toBeNull();
    await act(async () => void vi.advanceTimersByTime(400));
    expect(saveButton().textContent).toBe('Saved ✓');
    expect(keyField().value).toBe('   ');
  });

  it('a key the keyring refuses is never shown as saved: no dot, no model request, the store\'s message shown', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { ports } = await openPage({ 'selected-provider': 'anthropic' });
    withKeyring(ports, 'No Secret Service provider answers (the keyring is locked)');
    const requestsBefore = ports.modelRequests.length;
    fireEvent.change(keyField(), { target: { value: 'sk-ant-secret-123' } });
    fireEvent.click(saveButton());
    await settle();
    await act(async () => void vi.advanceTimersByTime(1000));
    expect(saveButton().textContent).toBe('Save key');
    expect(dots()).toEqual([]);
    expect(ports.modelRequests).toHaveLength(requestsBefore);
    expect(screen.getByRole('alert').textContent).toBe(
      'The key was not saved: No Secret Service provider answers (the keyring is locked)',
    );
    expect(ports.store.data.has('anthropic-api-key')).toBe(false);
    expect(ports.store.saves).toEqual([]);
    expect(leaks.seen()).not.toContain('sk-ant-secret-123');
  });

  it('shows the refusal in German too, with the keyring\'s known message in German', async () => {
    const ports = settingsPorts({ 'has-completed-onboarding': true, 'app-language': 'de' });
    withKeyring(ports, 'The keyring is locked and was not unlocked');
    const hook = await loadedHook(ports);
    act(() => hook.result.current.setApiKeyInput('gsk_x'));
    await act(() => hook.result.current.handleSaveApiKey());
    expect(hook.result.current.apiKeySaveError).toBe(
      'Der Schlüssel wurde nicht gespeichert: Der Schlüsselbund ist gesperrt und wurde nicht entsperrt',
    );
    expect(hook.result.current.apiKeyStatus).toBe('none');
    expect(hook.result.current.providerApiKeys.groq).toBe('');
  });

  it('offers no key-page link for the hosted gateway; the link of another provider opens its page', async () => {
    const { ports } = await openPage({ 'selected-provider': 'sottovox' });
    const opened: string[] = [];
    ports.openUrl = (address) => {
      opened.push(address);
      return Promise.resolve();
    };
    expect(document.querySelector('[data-console-link]')).toBeNull();
    expect(keyField().placeholder).toBe('');
    const { handleOpenConsole } = current;
    await act(() => handleOpenConsole(''));
    expect(opened).toEqual([]);

    for (const [id, link, address] of [
      ['anthropic', 'Get Anthropic key ↗', 'https://console.anthropic.com/settings/keys'],
      ['openai', 'Get OpenAI key ↗', 'https://platform.openai.com/api-keys'],
    ]) {
      fireEvent.click(document.querySelector(`[data-provider="${id}"]`)!);
      await settle();
      expect(ports.modelRequests.at(-1)!.provider).toBe(id);
      ports.modelRequests.at(-1)!.answer([]);
      await settle();
      fireEvent.click(screen.getByRole('button', { name: link }));
      await settle();
      expect(opened.at(-1)).toBe(address);
    }
    expect(opened).toEqual(['https://console.anthropic.com/settings/keys', 'https://platform.openai.com/api-keys']);
  });
});

describe('changing the provider', () => {
  it('a second change while one runs is ignored: the choice is stored once', async () => {
    const ports = settingsPorts({ 'has-completed-onboarding': true }, { openai: 'sk-1' });
    const hook = await loadedHook(ports);
    ports.modelRequests[0].answer([]);
    await settle();
    const { handleProviderChange } = hook.result.current;
    let first: Promise<void> | undefined;
    act(() => {
      first = handleProviderChange('openai');
      void handleProviderChange('anthropic');
    });
    await settle();
    expect(ports.store.log.filter((op) => op === 'set:selected-provider')).toHaveLength(1);
    expect(hook.result.current.isChangingProvider).toBe(true);
    expect(hook.result.current.apiKeyInput).toBe('sk-1');
    expect(hook.result.current.apiKeyStatus).toBe('saved');
    ports.modelRequests.at(-1)!.answer(models('gpt-4o-mini'));
    await act(() => first!);
    expect(hook.result.current.selectedProvider).toBe('openai');
    expect(hook.result.current.isChangingProvider).toBe(false);
    expect(ports.store.data.get('selected-provider')).toBe('openai');
  });

  it('a provider chosen while the keyring still stores a key keeps its own model list', async () => {
    const ports = settingsPorts({ 'has-completed-onboarding': true, 'selected-provider': 'openai' });
    let unlock: () => void = () => undefined;
    ports.invoke = (command) => (command === 'secret_set' ? new Promise((resolve) => (unlock = () => resolve(null))) : Promise.resolve(null));
    const hook = await loadedHook(ports);
    act(() => hook.result.current.setApiKeyInput('sk-openai'));
    act(() => void hook.result.current.handleSaveApiKey());
    await settle();
    act(() => void hook.result.current.handleProviderChange('anthropic'));
    await settle();
    unlock();
    await settle();
    expect(ports.modelRequests.map((r) => [r.provider, r.key])).toEqual([['openai', ''], ['anthropic', '']]);
    expect(hook.result.current.providerApiKeys.openai).toBe('sk-openai');
    expect(hook.result.current.selectedProvider).toBe('anthropic');
  });

  it('a failed store keeps the selection and shows the error until the next attempt', async () => {
    const ports = settingsPorts({ 'has-completed-onboarding': true });
    const hook = await loadedHook(ports);
    ports.modelRequests[0].answer([]);
    await settle();
    ports.store.failing.add('save');
    await act(() => hook.result.current.handleProviderChange('gemini'));
    expect(hook.result.current.selectedProvider).toBe('groq');
    expect(hook.result.current.providerChangeError).toBe('Could not save the provider. Please try again.');
    expect(hook.result.current.isChangingProvider).toBe(false);
    ports.store.failing.delete('save');
    act(() => void hook.result.current.handleProviderChange('gemini'));
    await settle();
    expect(hook.result.current.providerChangeError).toBe('');
    expect(hook.result.current.selectedProvider).toBe('gemini');
  });

  it('a chosen model is stored for the selected provider before the select shows it', async () => {
    const ports = settingsPorts({ 'has-completed-onboarding': true, 'selected-provider': 'openai' });
    const hook = await loadedHook(ports);
    await act(() => hook.result.current.handleModelChange('o3-mini'));
    expect(ports.store.data.get('normal-models')).toEqual({ openai: 'o3-mini' });
    expect(hook.result.current.selectedModel).toBe('o3-mini');
  });
});

/** The window's state hook once its loader has run to the end. */
async function loadedHook(ports: TestSettingsPorts) {
  const hook = renderHook(() => useSettings(ports), { wrapper: wrapperFor(ports) });
  await waitFor(() => expect(ports.store.log).toContain('get:has-completed-onboarding'));
  await settle();
  return hook;
}

function wrapperFor(ports: TestSettingsPorts) {
  return ({ children }: { children?: ReactNode }) => <I18nProvider ports={ports.i18n}>{children}</I18nProvider>;
}

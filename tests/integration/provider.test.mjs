// The AI provider page on the real program, for a user with a Groq key who adds OpenRouter: the
// key saved for it goes into the session's keyring, the mock provider's model list appears with its
// prices, and the chosen model is stored.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Program, sleep, waitFor } from './lib/program.mjs';
import { readSetting, startMock, storeKey, writeSettings } from './lib/e2e.mjs';
import { attribute, choose, click, keyringSecret, text, typeInto } from './lib/settingsPage.mjs';

describe('the AI provider page', () => {
  let mock;
  let program;
  let settings;
  const options = () =>
    settings.client.evaluate('Array.from(document.querySelector("select[aria-label=\\"Active model\\"]")?.options ?? []).map((o) => o.textContent)');

  before(async () => {
    mock = await startMock();
    await storeKey('groq', 'mock-key');
    writeSettings({ 'has-completed-onboarding': true });
    program = await Program.start();
    await program.windows();
    settings = (await program.pages()).settings;
    await click(settings, 'aside button[data-section="provider"]', 'the sidebar entry "AI provider"');
  });

  after(async () => {
    try {
      if (program) await Promise.race([program.kill(), sleep(20000)]);
    } finally {
      await mock?.stop();
    }
  });

  it('shows Groq selected with its stored key and its models', async () => {
    // The loader's last request: once its list is shown, the page is loaded and a choice stays.
    await waitFor('the Groq models', async () => (await text(settings, '[data-model-status]')) === 'Loaded 2 available models from Groq.');
    assert.equal(await attribute(settings, '[data-provider="groq"]', 'aria-pressed'), 'true');
    assert.equal(await settings.client.evaluate('!!document.querySelector("[data-provider=\\"groq\\"] [data-key-dot]")'), true);
    assert.deepEqual(await options(), ['openai/gpt-oss-20b (recommended)', 'llama-3.3-70b-versatile']);
  });

  it('saves a key for OpenRouter in the keyring and lists the mock\'s models with their prices', async () => {
    await click(settings, '[data-provider="openrouter"]', 'the provider "OpenRouter"');
    await waitFor('OpenRouter selected', async () => (await attribute(settings, '[data-provider="openrouter"]', 'aria-pressed')) === 'true');
    assert.equal(readSetting('selected-provider'), 'openrouter');

    await typeInto(settings, 'input[type="password"]', 'mock-key');
    await click(settings, '[data-save-key]', '"Save key"');
    await waitFor('"Saved ✓"', async () => (await text(settings, '[data-save-key]')) === 'Saved ✓');
    assert.equal(await keyringSecret('openrouter-api-key'), 'mock-key');
    assert.equal(readSetting('openrouter-api-key'), undefined);
    assert.equal(await settings.client.evaluate('!!document.querySelector("[data-provider=\\"openrouter\\"] [data-key-dot]")'), true);

    await waitFor('the OpenRouter models', async () => (await text(settings, '[data-model-status]')) === 'Loaded 2 available models from OpenRouter.');
    assert.deepEqual(await options(), [
      'openai/gpt-4o-mini (recommended) — $0.15 / 1M in | $0.60 / 1M out',
      'meta-llama/llama-3.3-70b-instruct:free — Free',
    ]);
    assert.equal(await text(settings, '[data-model-status]'), 'Loaded 2 available models from OpenRouter.');
    const [request] = mock.requests.filter((r) => r.route === 'models' && r.service === 'openrouter');
    assert.equal(request.headers.authorization, 'Bearer mock-key');
  });

  it('stores the chosen model for OpenRouter', async () => {
    await choose(settings, 'select[aria-label="Active model"]', 'meta-llama/llama-3.3-70b-instruct:free');
    await waitFor('the choice stored', () => readSetting('normal-models')?.openrouter === 'meta-llama/llama-3.3-70b-instruct:free');
    assert.equal(readSetting('selected-model'), 'meta-llama/llama-3.3-70b-instruct:free');
    assert.equal(
      await settings.client.evaluate('document.querySelector("select[aria-label=\\"Active model\\"]").value'),
      'meta-llama/llama-3.3-70b-instruct:free',
    );
  });
});

// The AI provider page in Chromium with the stand-in shell, in English and in German: its texts,
// the model list with prices (the provider's answer served by the test), and how it looks.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, openWindow, serveDist } from './harness.mjs';

// Screenshots to look at; kept out of the repository.
const shots = join(tmpdir(), 'sottovox-shots');
let server;
let chrome;

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await serveDist();
  chrome = await launchBrowser();
});

after(async () => {
  await chrome?.close();
  await server?.close();
});

const openRouterModels = {
  data: [
    { id: 'openai/gpt-4o-mini', created: 2, pricing: { prompt: '0.00000015', completion: '0.0000006' } },
    { id: 'anthropic/claude-3.5-haiku', created: 1, pricing: { prompt: '0.0000008', completion: '0.000004' } },
    { id: 'meta-llama/llama-3.3-70b-instruct:free', created: 1, pricing: { prompt: '0', completion: '0' } },
  ],
};

/** The settings window on the AI provider page, OpenRouter selected with a key (an older plain copy). */
async function providerPage(language) {
  const disk = {
    'settings.json': {
      'has-completed-onboarding': { value: true },
      'app-language': { value: language },
      'selected-provider': { value: 'openrouter' },
      'normal-models': { value: { openrouter: 'openai/gpt-3.5-turbo' } },
      'openrouter-api-key': { value: 'sk-or-test-key' },
    },
  };
  const requests = [];
  // The provider's answer, as the test's own; no request leaves the machine.
  const prepare = (page) =>
    page.route('https://openrouter.ai/api/v1/models', (route) => {
      requests.push(route.request().headers().authorization);
      return route.fulfill({
        status: 200,
        contentType: 'application/json',
        headers: { 'access-control-allow-origin': '*' },
        body: JSON.stringify(openRouterModels),
      });
    });
  const opened = await openWindow(chrome.browser, server.origin, { label: 'settings', disk, prepare });
  const { page } = opened;
  await page.click('aside button[data-section="provider"]');
  await page.waitForSelector('[data-page-section="provider"]');
  await page.waitForFunction(() => document.querySelectorAll('select option').length === 3);
  return { ...opened, requests };
}

const options = (page) => page.$$eval('select option', (list) => list.map((o) => o.textContent));

describe('the AI provider page', () => {
  it('in English: the stored model the list lacks is replaced, the models carry their prices', async () => {
    const { page, context, problems, requests } = await providerPage('en');
    assert.deepEqual(requests, ['Bearer sk-or-test-key']);
    assert.equal(await page.textContent('h2'), 'AI provider');
    assert.equal(
      await page.textContent('[role="status"]'),
      '“openai/gpt-3.5-turbo” is no longer offered by OpenRouter. Switched to “openai/gpt-4o-mini”.',
    );
    assert.deepEqual(await options(page), [
      'openai/gpt-4o-mini (recommended) — $0.15 / 1M in | $0.60 / 1M out',
      'anthropic/claude-3.5-haiku — $0.80 / 1M in | $4.00 / 1M out',
      'meta-llama/llama-3.3-70b-instruct:free — Free',
    ]);
    assert.equal(await page.textContent('[data-model-status]'), 'Loaded 3 available models from OpenRouter.');
    assert.equal(await page.getAttribute('[data-provider="openrouter"] [data-key-dot]', 'title'), 'API Key saved');
    await page.screenshot({ path: join(shots, 'provider-en.png'), fullPage: true });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('in German: its own texts by the interface language, the vendor texts through the page translator', async () => {
    const { page, context, problems } = await providerPage('de');
    assert.equal(await page.textContent('h2'), 'KI-Anbieter');
    assert.equal(
      await page.textContent('section button[aria-expanded] span span:last-child'),
      'KI-Anbieter wählen, API-Schlüssel eingeben und Überarbeitungsmodell auswählen.',
    );
    assert.equal(
      await page.textContent('[data-page-section="provider"] p.text-xs'),
      'Einheitliches API-Gateway zu über 100 offenen und proprietären Modellen.',
    );
    assert.equal(await page.textContent('[data-model-status]'), '3 verfügbare Modelle von OpenRouter geladen.');
    assert.equal((await options(page))[0], 'openai/gpt-4o-mini (empfohlen) — $0.15 / 1M in | $0.60 / 1M out');
    assert.equal(await page.getAttribute('[data-provider="openrouter"] [data-key-dot]', 'title'), 'API-Schlüssel gespeichert');
    assert.equal(await page.textContent('[data-save-key]'), 'Gespeichert ✓');
    await page.screenshot({ path: join(shots, 'provider-de.png'), fullPage: true });
    assert.deepEqual(problems, []);
    await context.close();
  });
});

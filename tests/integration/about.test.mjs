// The About & feedback page on the real program: feedback goes to the feedback service (the mock
// server on the test build's origin) with the marker header and the body keys in order, and the
// page answers a success with the thank-you line and a 429 with the rate-limit alert.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startMock, writeSettings } from './lib/e2e.mjs';
import { Program, sleep, waitFor } from './lib/program.mjs';
import { click, text, typeInto } from './lib/settingsPage.mjs';

describe('the About & feedback page', () => {
  let mock;
  let program;
  let settings;
  const feedback = () => mock.requests.filter((r) => r.route === 'feedback' && r.method === 'POST');

  before(async () => {
    mock = await startMock();
    writeSettings({ 'has-completed-onboarding': true, 'app-language': 'en' });
    program = await Program.start();
    await program.windows();
    settings = (await program.pages()).settings;
    await click(settings, 'aside button[data-section="support"]', 'the sidebar entry "About & feedback"');
    await waitFor('the about page', async () => (await text(settings, 'h2')) === 'About & Support');
  });

  after(async () => {
    try {
      if (program) await Promise.race([program.kill(), sleep(20000)]);
    } finally {
      await mock?.stop();
    }
  });

  it('posts the feedback to the service and thanks the user', async () => {
    const version = await waitFor('the version', async () => {
      const v = await text(settings, '[data-app-version]');
      return v && v !== 'v' ? v.slice(1) : null;
    });
    await click(settings, '[data-category="Bug"]', 'the category "Bug"');
    await typeInto(settings, '[data-feedback-message]', '  Found a bug in the overlay.  ');
    await typeInto(settings, '[data-feedback-contact]', 'me@example.org');
    await click(settings, '[data-feedback-send]', '"Send"');
    await waitFor('the thank-you line', async () => (await text(settings, '[data-feedback-status]')) === 'Thank you! Your feedback has been sent. 💙');
    const [request] = feedback();
    assert.equal(request.path, '/api/feedback');
    assert.equal(request.headers['x-sottovox'], 'sottovox-desktop');
    assert.match(request.headers['content-type'], /^application\/json/);
    assert.deepEqual(Object.keys(request.body), ['message', 'category', 'contact', 'version', 'language']);
    // No failures were logged in this fresh session: nothing is attached.
    assert.deepEqual(request.body, { message: 'Found a bug in the overlay.', category: 'Bug', contact: 'me@example.org', version, language: 'en' });
    assert.equal(await settings.client.evaluate('document.querySelector("[data-feedback-message]").value'), '');
  });

  it('shows the rate-limit alert for a 429 and keeps the message', async () => {
    await mock.script([{ path: '/api/feedback', status: 429, json: {} }]);
    await typeInto(settings, '[data-feedback-message]', 'Once more.');
    await click(settings, '[data-feedback-send]', '"Send"');
    await waitFor('the rate-limit alert', async () =>
      (await text(settings, '[data-feedback-status="rate-limited"]')) === 'That was a lot of feedback in a short time. Please try again in a minute.',
    );
    assert.equal(await settings.client.evaluate('document.querySelector("[data-feedback-message]").value'), 'Once more.');
    assert.equal(feedback().length, 2);
  });

  it('offers the mail app after a server failure', async () => {
    await mock.script([{ path: '/api/feedback', status: 500, json: {} }]);
    await click(settings, '[data-feedback-send]', '"Send"');
    await waitFor('the failure line', async () =>
      (await text(settings, '[data-feedback-status="failed"]')) === 'Could not reach the server (offline?). Send with your mail app instead',
    );
  });
});

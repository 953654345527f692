// The onboarding on the real program, from a first start to a working dictation without a
// terminal: a key typed and verified against the mock provider lands in the session's keyring, the
// microphone test hears the fake microphone without the engine's fake permission prompt, and two
// practice dictations type the mock's text into the onboarding's own text field.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  CONFIG,
  DATA,
  chatAnswer,
  keyDown,
  keyUp,
  mapState,
  readSetting,
  releaseAllKeys,
  sleep,
  speechWav,
  startMock,
  startWithMicrophone,
  waitFor,
} from './lib/e2e.mjs';
import { attribute, click, keyringSecret, text, typeInto } from './lib/settingsPage.mjs';
import { tool } from './lib/x11.mjs';

const SPEECH = 'Hello, this is a test of the practice step.';

/** Every file the program wrote in its settings and data folders, as text. */
function writtenFiles() {
  return [CONFIG, DATA]
    .filter((dir) => fs.existsSync(dir))
    .flatMap((dir) => fs.readdirSync(dir, { recursive: true }).map((name) => path.join(dir, String(name))))
    .filter((file) => fs.statSync(file).isFile())
    .map((file) => fs.readFileSync(file, 'latin1'))
    .join('\n');
}
const HELD = 'Hello, this is a test.';
const TAPPED = 'A few sentences, spoken hands-free.';

describe('the onboarding on a first start', () => {
  let mock;
  let program;
  let windows;
  let settings;
  const step = () => attribute(settings, '[data-onboarding]', 'data-step').then((v) => (v === null ? null : Number(v)));
  const practiceField = () => settings.client.evaluate('document.querySelector("[data-practice-field]").value');
  const practised = (which) => attribute(settings, `[data-practice="${which}"] [data-check-item]`, 'data-check-item');

  before(async () => {
    mock = await startMock();
    const wav = await speechWav('onboarding', SPEECH);
    // No fake permission prompt: only the program's own grant lets the settings page hear.
    program = await startWithMicrophone(wav, { fakeUi: false });
    windows = await program.windows();
    settings = (await program.pages()).settings;
  });

  after(async () => {
    try {
      await releaseAllKeys();
      if (program) await Promise.race([program.kill(), sleep(20000)]);
    } finally {
      await mock?.stop();
    }
  });

  it('is shown at the first start, on its first step', async () => {
    await waitFor('the onboarding', async () => (await step()) === 0);
    assert.equal(await text(settings, '#onboarding-title'), 'Welcome to Sottovox');
    assert.equal(await keyringSecret('groq-api-key'), null);
  });

  it('stores a typed key only once Groq\'s model list accepted it', async () => {
    await click(settings, '[data-next]', '"Get started"');
    await waitFor('step 2', async () => (await step()) === 1);

    await typeInto(settings, 'input[type="password"]', 'gsk_not-a-valid-key');
    await click(settings, '[data-verify]', '"Verify"');
    await waitFor('"doesn\'t work"', async () => (await attribute(settings, '[data-key-result]', 'data-key-result')) === 'error');
    assert.equal(await keyringSecret('groq-api-key'), null);
    assert.equal(await attribute(settings, '[data-next]', 'disabled'), '');

    await typeInto(settings, 'input[type="password"]', 'mock-key');
    await click(settings, '[data-verify]', '"Verify"');
    await waitFor('"Key works and is saved."', async () => (await attribute(settings, '[data-key-result]', 'data-key-result')) === 'ok');
    assert.equal(await keyringSecret('groq-api-key'), 'mock-key');
    const checks = mock.requests.filter((r) => r.route === 'models' && r.service === 'groq');
    assert.deepEqual(
      checks.map((r) => r.headers.authorization),
      ['Bearer gsk_not-a-valid-key', 'Bearer mock-key'],
    );
    // The keys went to the keyring only: not into the settings or any other file of the program,
    // not into its output (the page's console errors included).
    assert.equal(readSetting('groq-api-key'), undefined);
    for (const key of ['gsk_not-a-valid-key', 'mock-key']) {
      assert.equal(writtenFiles().includes(key), false, `${key} in a file`);
      assert.equal(program.output.includes(key), false, `${key} in the program's output`);
    }
  });

  it('hears the microphone in the settings window', async () => {
    await click(settings, '[data-next]', '"Next"');
    await waitFor('step 3', async () => (await step()) === 2);
    await click(settings, '[data-test-microphone]', '"Test microphone"');
    await waitFor('"Perfect, we can hear you."', async () => (await attribute(settings, '[data-mic-test]', 'data-mic-test')) === 'heard', {
      timeoutMs: 15000,
    });
  });

  it('types a held dictation into its own text field and marks "Hold"', async () => {
    await click(settings, '[data-next]', '"Next"');
    await waitFor('step 4', async () => (await step()) === 3);
    await waitFor('the practice field focused', () =>
      settings.client.evaluate('document.activeElement === document.querySelector("[data-practice-field]")'),
    );
    // The settings window is the window in front, as for a user who just clicked "Next".
    await tool('xdotool', ['windowactivate', '--sync', String(windows.settings)]).catch(() => {});
    await mock.reset();
    await mock.script([chatAnswer(HELD)]);

    await keyDown('F8');
    await waitFor('the overlay on screen', async () => (await mapState(windows.main)) === 'IsViewable');
    await sleep(2500);
    await keyUp('F8');
    await waitFor('the held dictation in the practice field', async () => (await practiceField()) === HELD);
    await waitFor('"Hold" marked', async () => (await practised('hold')) === 'done');
    assert.equal(await practised('tap'), 'open');
    assert.ok(mock.requests.some((r) => r.route === 'transcription' && r.headers.authorization === 'Bearer mock-key'));
  });

  it('marks "Tap" for a hands-free dictation', async () => {
    await waitFor('the overlay hidden again', async () => (await mapState(windows.main)) === 'IsUnMapped');
    await mock.reset();
    await mock.script([chatAnswer(TAPPED)]);
    await keyDown('F8');
    await sleep(150);
    await keyUp('F8');
    await waitFor('the hands-free hint', async () => (await text(settings, '[data-hands-free]')) !== null);
    await sleep(2000);
    await keyDown('F8');
    await keyUp('F8');
    await waitFor('"Tap" marked', async () => (await practised('tap')) === 'done');
    assert.equal(await practised('hold'), 'done');
    assert.match(await practiceField(), new RegExp(`^${HELD}.*${TAPPED}$`));
    assert.equal(await text(settings, '[data-hands-free]'), null);
  });

  it('"Done" stores its completion, shows the Recording section, and a restart does not show it again', async () => {
    await click(settings, '[data-next]', '"Next"');
    await waitFor('step 5', async () => (await step()) === 4);
    await click(settings, '[data-done]', '"Done, start talking"');
    await waitFor('the onboarding gone', async () => !(await settings.client.evaluate('!!document.querySelector("[data-onboarding]")')));
    await waitFor('"has-completed-onboarding" stored', () => readSetting('has-completed-onboarding') === true);
    assert.equal(await attribute(settings, 'aside button[aria-current="page"]', 'data-section'), 'recording');

    await mock.reset();
    await program.kill();
    program = await startWithMicrophone(await speechWav('onboarding-again', SPEECH));
    await program.windows();
    settings = (await program.pages()).settings;
    // The loader decides on the onboarding last, after it asked for the model list of the provider.
    await waitFor('the stored key\'s model list requested', () => mock.requests.some((r) => r.route === 'models' && r.service === 'groq'));
    await sleep(1500);
    assert.equal(await settings.client.evaluate('!!document.querySelector("[data-onboarding]")'), false);
  });
});

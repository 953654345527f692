// The About & feedback page in Chromium with the stand-in shell, in English and German: its texts,
// the updates card of a build with an update channel, the diagnostics card, the feedback posted to the feedback service (answered by the test) with the
// thank-you line, the rate-limit alert and the mail fallback after a failure.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openWindow } from './harness.mjs';
import { settingsDisk, withBrowser } from './settingsPages.mjs';

const env = withBrowser();

/** The settings window on "support"; the feedback service answers with the statuses given, in turn. */
async function aboutPage(language, statuses = []) {
  const posted = [];
  const prepare = (page) =>
    page.route('https://sottovox.app/api/feedback', (route) => {
      const request = route.request();
      if (request.method() === 'OPTIONS') {
        return route.fulfill({ status: 204, headers: { 'access-control-allow-origin': '*', 'access-control-allow-headers': 'content-type,x-sottovox' } });
      }
      posted.push({ headers: request.headers(), body: request.postData() });
      return route.fulfill({ status: statuses.shift() ?? 200, headers: { 'access-control-allow-origin': '*' }, body: '{}' });
    });
  const diagnostics = [{ at: '2026-01-05T14:03:07.123Z', area: 'stt', provider: 'groq', status: 503, message: 'Service Unavailable' }];
  const disk = { ...settingsDisk({ 'app-language': language }), 'diagnostics.json': { entries: diagnostics } };
  const opened = await openWindow(env.chrome.browser, env.server.origin, { label: 'settings', disk, prepare });
  await opened.page.click('aside button[data-section="support"]');
  await opened.page.waitForSelector('[data-page-section="support"]');
  return { ...opened, posted };
}

const texts = {
  en: {
    heading: 'About & Support',
    updates: 'UpdatesInstalled: 1.0.0 · up to dateCheck for updates',
    diagnostics: 'Diagnostics',
    count: '1 entries',
    feedback: 'Bugs & Feedback',
    categories: ['Improvement', 'Bug', 'Other'],
    placeholder: 'Describe your bug or suggestion...',
    thanks: 'Thank you! Your feedback has been sent. 💙',
    limited: 'That was a lot of feedback in a short time. Please try again in a minute.',
    failed: 'Could not reach the server (offline?). Send with your mail app instead',
    facts: 'Fun facts 🎲',
  },
  de: {
    heading: 'Über & Unterstützung',
    updates: 'UpdatesInstalliert: 1.0.0 · aktuellNach Updates suchen',
    diagnostics: 'Diagnose',
    count: '1 Einträge',
    feedback: 'Fehler & Feedback',
    categories: ['Verbesserung', 'Fehler', 'Sonstiges'],
    placeholder: 'Beschreibe den Fehler oder Vorschlag …',
    thanks: 'Danke! Dein Feedback ist angekommen. 💙',
    limited: 'Das war viel Feedback in kurzer Zeit. Bitte versuch es in einer Minute noch einmal.',
    failed: 'Server nicht erreichbar (offline?). Stattdessen mit der E-Mail-App senden',
    facts: 'Fun Facts 🎲',
  },
};

describe('the About & feedback page', () => {
  for (const language of ['en', 'de']) {
    it(`in ${language === 'de' ? 'German' : 'English'}: texts, and feedback sent, rate-limited and failed`, async () => {
      const t = texts[language];
      const { page, context, problems, posted } = await aboutPage(language, [200, 429, 500]);
      assert.equal(await page.textContent('h2'), t.heading);
      // The pages built here were told of no missing update channel: the card checks as before.
      await page.waitForFunction((shown) => document.querySelector('[data-card="updates"]')?.textContent === shown, t.updates);
      assert.equal(await page.textContent('[data-card="diagnostics"] h3 > span'), t.diagnostics);
      await page.waitForFunction((count) => document.querySelector('[data-diagnostics-count]')?.textContent === count, t.count);
      assert.equal(await page.textContent('[data-card="feedback"] h3'), `💡${t.feedback}`);
      assert.deepEqual(await page.$$eval('[data-category]', (els) => els.map((e) => e.textContent)), t.categories);
      assert.equal(await page.getAttribute('[data-feedback-message]', 'placeholder'), t.placeholder);
      assert.equal(await page.textContent('[data-card="fun-facts"] h3'), t.facts);
      assert.equal(await page.textContent('[data-app-version]'), 'v1.0.0');
      await page.screenshot({ path: `/tmp/sv-e2e-about-${language}.png`, fullPage: true });

      await page.click('[data-category="Bug"]');
      await page.fill('[data-feedback-message]', 'The overlay flickers.');
      await page.click('[data-feedback-send]');
      await page.waitForSelector('[data-feedback-status="success"]');
      assert.equal(await page.textContent('[data-feedback-status]'), t.thanks);
      assert.equal(posted.length, 1);
      assert.equal(posted[0].headers['x-sottovox'], 'sottovox-desktop');
      assert.equal(posted[0].headers['content-type'], 'application/json');
      const body = JSON.parse(posted[0].body);
      assert.deepEqual(Object.keys(body), ['message', 'category', 'contact', 'version', 'language']);
      assert.deepEqual({ ...body, message: body.message.split('\n')[0] }, {
        message: 'The overlay flickers.',
        category: 'Bug',
        contact: '',
        version: '1.0.0',
        language,
      });
      assert.match(body.message, /\n\n--- Diagnose ---\n2026-01-05 14:03:07 stt\/groq 503: Service Unavailable$/);
      assert.equal(await page.inputValue('[data-feedback-message]'), '');

      await page.fill('[data-feedback-message]', 'Again.');
      await page.click('[data-feedback-send]');
      await page.waitForSelector('[data-feedback-status="rate-limited"]');
      assert.equal(await page.textContent('[role="alert"]'), t.limited);
      assert.equal(await page.inputValue('[data-feedback-message]'), 'Again.');

      await page.click('[data-feedback-send]');
      await page.waitForSelector('[data-feedback-status="failed"]');
      assert.equal(await page.textContent('[role="alert"]'), t.failed);
      await page.click('[data-feedback-mail]');
      await page.waitForFunction(() => window.__standIn.opened.length === 1);
      const [mail] = await page.evaluate(() => window.__standIn.opened);
      assert.match(mail, /^mailto:feedback@sottovox\.app\?subject=%5BSottovox%20Feedback%5D%20Bug%20\(v1\.0\.0\)&body=/);
      await page.screenshot({ path: `/tmp/sv-e2e-about-failed-${language}.png` });
      // The page reports its failed sends to the console; nothing else went wrong.
      assert.deepEqual(problems.filter((p) => !p.includes('Feedback could not be sent') && !p.includes('status of 429') && !p.includes('status of 500')), []);
      await context.close();
    });
  }
});

// Working the settings window's page over the DevTools protocol as a user would: clicking its
// controls, typing into its fields (the protocol's text input, which the page sees as typing), and
// reading the session's keyring the way a user checks it, with secret-tool.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './program.mjs';

const run = promisify(execFile);

const q = (selector) => `document.querySelector(${JSON.stringify(selector)})`;

/** Waits until the element is there and enabled, then clicks it. */
export async function click(page, selector, what = selector) {
  await waitFor(`${what} to be clickable`, () => page.client.evaluate(`(() => { const e = ${q(selector)}; return !!e && !e.disabled; })()`));
  await page.client.evaluate(`${q(selector)}.click(); true`);
}

/** Replaces the text of a field by typing `text` into it. */
export async function typeInto(page, selector, text) {
  await waitFor(`${selector} on the page`, () => page.client.evaluate(`!!${q(selector)}`));
  await page.client.evaluate(`(() => { const e = ${q(selector)}; e.focus(); e.select(); return true; })()`);
  await page.client.send('Input.insertText', { text });
}

/** Chooses an option of a select as the user's choice does (the page hears "change"). */
export async function choose(page, selector, value) {
  await page.client.evaluate(`(() => {
    const e = ${q(selector)};
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(e, ${JSON.stringify(value)});
    e.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
  })()`);
}

export const attribute = (page, selector, name) =>
  page.client.evaluate(`(() => { const e = ${q(selector)}; return e ? e.getAttribute(${JSON.stringify(name)}) : null; })()`);

export const text = (page, selector) => page.client.evaluate(`(() => { const e = ${q(selector)}; return e ? e.textContent : null; })()`);

/** The secret the keyring holds for Sottovox under this name, or null when it holds none. */
export async function keyringSecret(name) {
  try {
    const { stdout } = await run('secret-tool', ['lookup', 'service', 'Sottovox', 'username', name]);
    return stdout.replace(/\n$/, '');
  } catch {
    return null;
  }
}

// The sign-in pages and windows of the real program as a user meets them, for the
// session objects of webdriver.mjs.
//
//   LABEL, PATH, BODY_TEXT                  scripts that read the window's label, path and text
//   clickButton(session, text)              clicks the enabled button that reads `text`
//   waitForPath(session, path)              waits for the page to show `path`
//   switchToWindow(session, label)          follows a window switch to the window `label`
//   storedRecord(session)         -> record the userSession record as the page's store has it
//   signIn(driver, session, user)           from the welcome page to the main window, typing
//                                           the user's e-mail and password

import assert from 'node:assert/strict';
import { typeInto } from './input.mjs';
import { waitFor } from './webdriver.mjs';

export const LABEL = 'return window.__TAVIK_INTERNALS__ ? window.__TAVIK_INTERNALS__.windowLabel : null;';
export const PATH = 'return location.pathname;';
export const BODY_TEXT = 'return document.body.innerText;';
export const BUTTON = `return [...document.querySelectorAll('button')]
  .find((b) => b.textContent.trim() === arguments[0] && !b.disabled) ?? null;`;

export const elementId = (ref) => (ref ? Object.values(ref)[0] : null);

export async function clickButton(session, text) {
  const id = await waitFor(async () => elementId(await session.executeScript(BUTTON, [text])), {
    timeout: 20000,
    what: `an enabled "${text}" button`,
  }).catch(async (error) => {
    const shown = await session.executeScript(BODY_TEXT).catch(() => '');
    throw new Error(`${error.message}; the page shows: ${JSON.stringify(shown)}`);
  });
  await session.click(id);
}

export async function waitForPath(session, path) {
  await waitFor(async () => (await session.executeScript(PATH)).replace(/\/$/, '') === path, {
    timeout: 20000,
    what: `the page at ${path}`,
  });
}

// After a window switch the old browsing context is gone; find the one with `label`.
export async function switchToWindow(session, label, timeout = 30000) {
  await waitFor(
    async () => {
      for (const handle of await session.windowHandles()) {
        await session.switchToWindow(handle);
        if ((await session.executeScript(LABEL)) === label) return true;
      }
      return false;
    },
    { timeout, what: `the ${label} window` },
  );
}

// The record as the page's store hands it out (opened in plain form by the core).
export async function storedRecord(session) {
  const rid = await session.invoke('plugin:store|load', { path: '.session' });
  assert.ok('ok' in rid, `store load failed: ${JSON.stringify(rid)}`);
  const got = await session.invoke('plugin:store|get', { rid: rid.ok, key: 'userSession' });
  assert.ok('ok' in got, `store get failed: ${JSON.stringify(got)}`);
  const [value, exists] = got.ok;
  return exists ? value : undefined;
}

export async function signIn(driver, session, { email, password }) {
  await clickButton(session, 'Get Started');
  await waitForPath(session, '/auth/step2');
  await waitFor(() => session.findElement('input#email'), { what: 'the e-mail field' });
  await typeInto(driver, session, 'input#email', email);
  await typeInto(driver, session, 'input#password', password);
  await clickButton(session, 'Submit');
  await switchToWindow(session, 'main');
}

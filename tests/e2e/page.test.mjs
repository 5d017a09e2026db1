// The page inside the real program (run under scripts/with-test-env.sh): the auth window
// shows the welcome page in its layout, the transparency slider repaints the background
// and reaches settings.json, and the close button closes the window.
// TAVIK_BINARY names the program; ctest passes it.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { scratchDirs } from './lib/scratch.mjs';
import { binary, programSkipReason } from './lib/program.mjs';
import { newSession, startDriver, waitFor } from './lib/webdriver.mjs';

const skip = programSkipReason();

const { freshDir, removeAll: removeScratch } = scratchDirs();
after(removeScratch);


// Page-side helpers, run in the window through WebDriver.
const READ_PAGE = `
  const headings = [...document.querySelectorAll('h2')].map((h) => h.textContent);
  const background = document.querySelector('[data-testid="window-background"]');
  return {
    path: location.pathname,
    headings,
    carousel: !!document.querySelector('img[alt="Voice Recognition Technology"]'),
    closeButton: !!document.querySelector('button[aria-label="Close"]'),
    opacity: background ? background.style.getPropertyValue('--opacity') : null,
  };`;

// React follows pointer entry through mouseover; the slider shows only while hovered.
const HOVER_TRANSPARENCY = `
  const button = document.querySelector('button[aria-label="Transparency"]');
  button.dispatchEvent(new MouseEvent('mouseover', { bubbles: true, relatedTarget: document.body }));
  return true;`;

const SET_SLIDER = `
  const slider = document.querySelector('input[type="range"]');
  if (!slider) return false;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  setValue.call(slider, String(arguments[0]));
  slider.dispatchEvent(new Event('input', { bubbles: true }));
  return true;`;

describe('the page in the program', { skip }, () => {
  test('auth window: welcome page, transparency, close', async () => {
    const home = freshDir('tavik-e2e-page-data-');
    const settingsFile = join(home, 'com.tavik.desktop', 'settings.json');
    const driver = await startDriver({ env: { ...process.env, XDG_DATA_HOME: home } });
    let session;
    try {
      session = await newSession(driver, { binary });

      const first = await waitFor(async () => {
        const page = await session.executeScript(READ_PAGE);
        return page.headings.some((h) => h.startsWith('Welcome to')) && page.carousel ? page : null;
      }, { what: 'the welcome page in the auth layout' });
      assert.equal(first.path, '/auth/step1');
      assert.ok(first.closeButton, 'the auth title bar has its close button');
      // The stored settings have arrived (the file's default opacity is 1.0).
      await waitFor(() => existsSync(settingsFile), { what: 'the stored settings' });
      assert.equal(first.opacity, '100%');

      await session.executeScript(HOVER_TRANSPARENCY);
      await waitFor(() => session.executeScript(SET_SLIDER, [57]), { what: 'the transparency slider' });
      await waitFor(async () => (await session.executeScript(READ_PAGE)).opacity === '57%', { what: '--opacity at 57%' });
      await waitFor(() =>
        /"opacity": 0\.57\b/.test(readFileSync(settingsFile, 'utf8')), { what: 'the opacity in settings.json' },
      );

      // Clicked after the script has answered: the window may be gone before a reply could be.
      await session.executeScript(
        `setTimeout(() => document.querySelector('button[aria-label="Close"]').click(), 0); return true;`,
      );
      // Once the window is gone, the session can no longer run anything in it.
      await waitFor(async () => {
        try {
          await session.executeScript('return 1;');
          return false;
        } catch {
          return true;
        }
      }, { what: 'the auth window to close' });
    } finally {
      if (session) await session.delete().catch(() => {});
      await driver.stop();
    }
  });
});

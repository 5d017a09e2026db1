// The code panel inside the real program (run under scripts/with-test-env.sh): Monaco
// loads from the program's embedded assets with nothing fetched from elsewhere, the copy
// button reaches the clipboard (the page's origin is a secure one), and Download saves
// the code into the user's download folder without overwriting an earlier file.
// TAVIK_BINARY names the program; ctest passes it.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const binary = process.env.TAVIK_BINARY;
const libPath = join(dirname(fileURLToPath(import.meta.url)), 'lib', 'webdriver.mjs');
const skip = !process.env.TAVIK_TEST_ENV
  ? 'needs the private display and bus of scripts/with-test-env.sh'
  : !binary
    ? 'TAVIK_BINARY is not set'
    : false;

const scratch = [];
after(() => scratch.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

function freshDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  scratch.push(dir);
  return dir;
}

// A stored session (kept in the clear, which the store loads) opens the main window.
function dataHome() {
  const home = freshDir('tavik-e2e-code-data-');
  const appDir = join(home, 'com.tavik.desktop');
  mkdirSync(appDir, { recursive: true });
  const userSession = { idToken: 'id-token', refreshToken: 'refresh-token', userId: '42', expireAt: 4102444800 };
  writeFileSync(join(appDir, '.session'), JSON.stringify({ userSession }));
  return home;
}

const EDITOR_STATE = `
  const editor = document.querySelector('.monaco-editor');
  const lines = document.querySelector('.monaco-editor .view-lines');
  return {
    path: location.pathname,
    editor: !!editor,
    text: lines ? lines.innerText.replace(/\\u00a0/g, ' ') : null,
    download: !!document.querySelector('button:not([disabled])') &&
      [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Download' && !b.disabled),
  };`;

// Every address the page fetched, and whether it could use the clipboard at all.
const RESOURCES = `
  return {
    secure: window.isSecureContext,
    clipboard: typeof navigator.clipboard?.writeText === 'function',
    fetched: performance.getEntriesByType('resource').map((entry) => entry.name),
  };`;

const CLICK_BUTTON = `
  const [label] = arguments;
  const button = [...document.querySelectorAll('button')].find(
    (b) => b.getAttribute('aria-label') === label || b.textContent.trim() === label);
  if (!button || button.disabled) return false;
  return true;`;

describe('the code panel in the program', { skip }, () => {
  test('editor from the embedded assets; copy and download', async () => {
    const webdriver = await import(libPath);
    const downloads = freshDir('tavik-e2e-downloads-');
    const env = {
      ...process.env,
      XDG_DATA_HOME: dataHome(),
      XDG_DOWNLOAD_DIR: join(downloads, 'Downloads'),
      CODE_EXECUTION_URL: 'https://127.0.0.1:9',
      CODE_EXECUTION_KEY: 'code-key-SECRET-5e1f',
    };
    const driver = await webdriver.startDriver({ env });
    let session;
    const elementValue = async (elementId, text) => {
      const response = await fetch(`${driver.base}/session/${session.id}/element/${elementId}/value`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ text }),
      });
      assert.equal(response.status, 200, await response.text());
    };
    const clickButton = async (label) => {
      await webdriver.waitFor(() => session.executeScript(CLICK_BUTTON, [label]), { what: `${label} enabled` });
      const css = label === 'Download' ? 'button.bg-green-600' : `button[aria-label="${label}"]`;
      await session.click(await session.findElement(css));
    };
    try {
      session = await webdriver.newSession(driver, { binary });
      await webdriver.waitFor(async () => (await session.executeScript('return location.pathname;')) === '/', {
        timeout: 30000,
        what: 'the main window',
      });
      await session.executeScript(`location.assign('/interviewee/code-e2e/'); return true;`);
      await webdriver.waitFor(() => session.executeScript(`return !!document.querySelector('[role="tab"]');`), {
        timeout: 30000,
        what: 'the live interview page',
      });
      const codeTab = await session.executeScript(
        `const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent.includes('Code'));
         tab.setAttribute('data-e2e', 'code-tab'); return true;`,
      );
      assert.ok(codeTab);
      await session.click(await session.findElement('[data-e2e="code-tab"]'));

      const loaded = await webdriver.waitFor(
        async () => {
          const state = await session.executeScript(EDITOR_STATE);
          return state.text?.includes('// No code yet') ? state : null;
        },
        { timeout: 60000, what: 'Monaco showing "// No code yet"' },
      );
      assert.equal(loaded.path, '/interviewee/code-e2e/');

      const { secure, clipboard, fetched } = await session.executeScript(RESOURCES);
      assert.equal(secure, true, 'the page origin is a secure context');
      assert.ok(clipboard, 'navigator.clipboard is there');
      const foreign = fetched.filter((url) => !url.startsWith('tavik://localhost/'));
      assert.deepEqual(foreign, [], 'nothing fetched from outside the embedded assets');
      assert.ok(fetched.some((url) => /\/assets\/CodeEditor-[\w-]+\.js$/.test(url)), 'the editor chunk was served');

      // Typing into the empty editor makes an entry of its own (id 0).
      const textarea = await session.findElement('.monaco-editor textarea');
      await session.click(textarea);
      await elementValue(textarea, '\uE009a\uE000');  // Ctrl+A selects the placeholder
      await elementValue(textarea, 'print("saved")');
      await webdriver.waitFor(async () => (await session.executeScript(EDITOR_STATE)).text?.includes('print("saved")'), {
        what: 'the typed code',
      });

      await clickButton('Copy code');
      const copied = await session.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         navigator.clipboard.readText().then(done, (e) => done('failed: ' + e));`,
      );
      assert.equal(copied, 'print("saved")');

      await clickButton('Download');
      await clickButton('Download');
      const folder = join(downloads, 'Downloads');
      const saved = await webdriver.waitFor(
        () => {
          if (!existsSync(folder)) return null;
          const names = readdirSync(folder).sort();
          const done = names.filter((n) => n.startsWith('generated_code_0'));
          return done.length === 2 && done.every((n) => readFileSync(join(folder, n), 'utf8') !== '') ? names : null;
        },
        { timeout: 20000, what: 'two downloads' },
      );
      assert.deepEqual(saved, ['generated_code_0 (1).txt', 'generated_code_0.txt']);
      for (const name of saved) assert.equal(readFileSync(join(folder, name), 'utf8'), 'print("saved")');
      await session.screenshot(join(downloads, 'code-panel.png'));
      if (process.env.TAVIK_E2E_OUT) {
        mkdirSync(process.env.TAVIK_E2E_OUT, { recursive: true });
        await session.screenshot(join(process.env.TAVIK_E2E_OUT, 'code-panel.png'));
      }
    } finally {
      if (session) await session.delete().catch(() => {});
      await driver.stop();
    }
    assert.ok(!driver.output().includes('code-key-SECRET-5e1f'), 'the key was printed');
  });
});

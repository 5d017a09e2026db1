// The code panel inside the real program (run under scripts/with-test-env.sh): Monaco
// loads from the program's embedded assets with nothing fetched from elsewhere, the copy
// button reaches the clipboard (the page's origin is a secure one), and Download saves
// the code into the user's download folder without overwriting an earlier file, while
// frames inside the page save nothing.
// TAVIK_BINARY names the program; ctest passes it.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { scratchDirs } from './lib/scratch.mjs';
import { binary, programSkipReason } from './lib/program.mjs';
import { newSession, startDriver, waitFor } from './lib/webdriver.mjs';

const skip = programSkipReason();

const { freshDir, removeAll: removeScratch } = scratchDirs();
after(removeScratch);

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
  };`;

// What the page loaded its scripts and styles from (WebKit keeps no resource timing for
// a custom scheme, so the document's own elements are read), whether the editor library
// was handed the bundled Monaco (it would otherwise add a loader script from a CDN), and
// whether the page may use the clipboard at all.
const RESOURCES = `
  const addresses = [...document.querySelectorAll('script[src], link[href]')].map(
    (element) => element.src || element.href);
  return {
    secure: window.isSecureContext,
    clipboard: typeof navigator.clipboard?.writeText === 'function',
    workers: typeof window.MonacoEnvironment?.getWorker === 'function',
    addresses,
  };`;

const CLICK_BUTTON = `
  const [label] = arguments;
  const button = [...document.querySelectorAll('button')].find(
    (b) => b.getAttribute('aria-label') === label || b.textContent.trim() === label);
  if (!button || button.disabled) return false;
  document.querySelectorAll('[data-e2e-target]').forEach((b) => b.removeAttribute('data-e2e-target'));
  button.setAttribute('data-e2e-target', '');
  return true;`;

describe('the code panel in the program', { skip }, () => {
  test('editor from the embedded assets; copy and download', async () => {
    const downloads = freshDir('tavik-e2e-downloads-');
    const env = {
      ...process.env,
      XDG_DATA_HOME: dataHome(),
      XDG_DOWNLOAD_DIR: join(downloads, 'Downloads'),
      CODE_EXECUTION_URL: 'https://127.0.0.1:9',
      CODE_EXECUTION_KEY: 'code-key-SECRET-5e1f',
    };
    const driver = await startDriver({ env });
    let session;
    // Keys go to whatever has the focus, as a person's typing would.
    const typeKeys = async (keys) => {
      const actions = keys.flatMap((key) =>
        Array.isArray(key)
          ? [...key.map((k) => ({ type: 'keyDown', value: k })), ...key.reverse().map((k) => ({ type: 'keyUp', value: k }))]
          : [...key].flatMap((c) => [{ type: 'keyDown', value: c }, { type: 'keyUp', value: c }]),
      );
      await performActions([{ type: 'key', id: 'keyboard', actions }]);
    };
    const performActions = async (actions) => {
      const response = await fetch(`${driver.base}/session/${session.id}/actions`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ actions }),
      });
      assert.equal(response.status, 200, await response.text());
    };
    const clickButton = async (label) => {
      await waitFor(() => session.executeScript(CLICK_BUTTON, [label]), { what: `${label} enabled` });
      await session.click(await session.findElement('[data-e2e-target]'));
    };
    try {
      session = await newSession(driver, { binary });
      await waitFor(
        () => session.executeScript(`return !!document.querySelector('nav[aria-label="Main navigation"]');`),
        { timeout: 30000, what: 'the main window' },
      );
      await session.executeScript(`location.assign('/interviewee/code-e2e/'); return true;`);
      await waitFor(() => session.executeScript(`return !!document.querySelector('[role="tab"]');`), {
        timeout: 30000,
        what: 'the live interview page',
      });
      const codeTab = await session.executeScript(
        `const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent.includes('Code'));
         tab.setAttribute('data-e2e', 'code-tab'); return true;`,
      );
      assert.ok(codeTab);
      await session.click(await session.findElement('[data-e2e="code-tab"]'));

      const loaded = await waitFor(
        async () => {
          const state = await session.executeScript(EDITOR_STATE);
          return state.text?.includes('// No code yet') ? state : null;
        },
        { timeout: 60000, what: 'Monaco showing "// No code yet"' },
      );
      assert.equal(loaded.path, '/interviewee/code-e2e/');

      const { secure, clipboard, workers, addresses } = await session.executeScript(RESOURCES);
      assert.equal(secure, true, 'the page origin is a secure context');
      assert.ok(clipboard, 'navigator.clipboard is there');
      assert.ok(workers, 'Monaco gets its workers from the bundle');
      const foreign = addresses.filter((url) => !url.startsWith('tavik://localhost/'));
      assert.deepEqual(foreign, [], 'nothing loaded from outside the embedded assets');
      assert.ok(
        addresses.some((url) => /\/assets\/CodeEditor-[\w-]+\.(js|css)$/.test(url)),
        `the editor's files were served: ${addresses.join(', ')}`,
      );

      // Typing into the empty editor makes an entry of its own (id 0).
      // WebDriver will not click Monaco's layers as elements; a pointer click inside the
      // text area does what a person's click does. The page may still be settling, so
      // click until the editor has the focus.
      await waitFor(
        async () => {
          const point = await session.executeScript(
            `const box = document.querySelector('.monaco-editor .view-lines').getBoundingClientRect();
             return box.width > 80 && box.height > 16 ? [Math.round(box.left + 40), Math.round(box.top + 8)] : null;`,
          );
          if (!point) return false;
          const [x, y] = point;
          await performActions([
            {
              type: 'pointer',
              id: 'mouse',
              parameters: { pointerType: 'mouse' },
              actions: [
                { type: 'pointerMove', origin: 'viewport', x, y },
                { type: 'pointerDown', button: 0 },
                { type: 'pointerUp', button: 0 },
              ],
            },
          ]);
          return session.executeScript(`return !!document.activeElement?.closest('.monaco-editor');`);
        },
        { interval: 500, what: 'the editor to take the focus' },
      );
      await typeKeys([['\uE009', 'a']]); // Ctrl+A selects the placeholder
      await typeKeys(['print("saved")']);
      await waitFor(async () => (await session.executeScript(EDITOR_STATE)).text?.includes('print("saved")'), {
        what: 'the typed code',
      });

      await clickButton('Copy code');
      const copied = await session.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         navigator.clipboard.readText().then(done, (e) => done('failed: ' + e));`,
      );
      assert.equal(copied, 'print("saved")');

      // A frame whose address is a file, and a sandboxed frame that sends the window to
      // one: neither is the page's own document, and neither waits for the user.
      const refusals = () =>
        driver
          .output()
          .split('\n')
          .filter((line) => /refused navigation of window \S+ to data:/.test(line));
      const before = refusals().length;
      await session.executeScript(`
        const plain = document.createElement('iframe');
        plain.src = 'data:application/octet-stream,from-a-frame';
        const sandboxed = document.createElement('iframe');
        sandboxed.sandbox = 'allow-scripts allow-top-navigation';
        sandboxed.srcdoc = '<script>top.location = "data:application/octet-stream,from-a-sandbox";<\\/script>';
        for (const frame of [plain, sandboxed]) frame.className = 'e2e-frame';
        document.body.append(plain, sandboxed);
        return true;`);
      await waitFor(() => refusals().length >= before + 2, { what: "both frames' files to be refused" });
      await session.executeScript(`document.querySelectorAll('.e2e-frame').forEach((f) => f.remove()); return true;`);

      const folder = join(downloads, 'Downloads');
      await clickButton('Download');
      await waitFor(() => existsSync(join(folder, 'generated_code_0.txt')), { what: 'the first download' });
      await clickButton('Download');
      const saved = await waitFor(
        () => {
          if (!existsSync(folder)) return null;
          const names = readdirSync(folder).sort();
          const done = names.filter((n) => n.startsWith('generated_code_0'));
          return done.length === 2 && done.every((n) => readFileSync(join(folder, n), 'utf8') !== '') ? names : null;
        },
        { timeout: 20000, what: 'two downloads' },
      ).catch((error) => {
        const said = driver.output().split('\n').filter((line) => /download|refused/i.test(line));
        throw new Error(`${error.message}; the program said: ${said.join(' / ')}`);
      });
      assert.deepEqual(saved, ['generated_code_0 (1).txt', 'generated_code_0.txt']);
      for (const name of saved) assert.equal(readFileSync(join(folder, name), 'utf8'), 'print("saved")');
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

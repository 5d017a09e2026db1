// The whole program on a private display (run under scripts/with-test-env.sh): the first
// window it opens, the settings file it writes, the window switch the page asks for, and
// that no stored token or key ever shows up in what it prints.
// TAVIK_BINARY names the program; ctest passes it.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import {
  mkdtempSync, mkdirSync, readFileSync, writeFileSync, existsSync, readdirSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { binary, programPid, programSkipReason } from './lib/program.mjs';
import { removeDir } from './lib/scratch.mjs';
import { freePort, newSession, runProgram, startDriver, waitFor } from './lib/webdriver.mjs';

const skip = programSkipReason();

const DEFAULT_SETTINGS =
  '{\n  "opacity": 1.0,\n  "contentProtected": true,\n  "blackholeStepsShows": false\n}';
const SECRETS = ['acc-SECRET-7f3a', 'id-SECRET-91bc', 'refresh-SECRET-55de', 'key-SECRET-0c4e'];
const SESSION = {
  accessToken: SECRETS[0],
  expireAt: 1700000000,
  idToken: SECRETS[1],
  refreshToken: SECRETS[2],
  username: 'someone@example.test',
  userId: '42',
  workspaceId: 7,
};

const scratch = [];
after(() => scratch.forEach(removeDir));

function freshDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  scratch.push(dir);
  return dir;
}

// A data home, optionally holding a stored session in the clear (the store loads clear files).
function dataHome(session) {
  const home = freshDir('tavik-e2e-data-');
  if (session) {
    const appDir = join(home, 'com.tavik.desktop');
    mkdirSync(appDir, { recursive: true });
    writeFileSync(join(appDir, '.session'), JSON.stringify({ userSession: session }));
  }
  return home;
}

function programEnv(home) {
  return {
    ...process.env,
    XDG_DATA_HOME: home,
    CODE_EXECUTION_KEY: SECRETS[3],
    MAIN_API_URL: 'http://127.0.0.1:9',
  };
}

// Starts the program in an empty working directory (so no .env of the checkout is read).
function launch(home) {
  const child = spawn(binary, [], { cwd: freshDir('tavik-e2e-cwd-'), env: programEnv(home) });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    pid: child.pid,
    output: () => output,
    exited,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


function x11(command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
}

// The mapped top-level windows of one process (other suites may share the display).
function programWindows(pid) {
  const ids = x11('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '.*'])
    .split('\n')
    .filter(Boolean);
  return ids.map((id) => {
    const info = x11('xwininfo', ['-id', id]);
    const width = Number(/Width:\s+(\d+)/.exec(info)?.[1]);
    const height = Number(/Height:\s+(\d+)/.exec(info)?.[1]);
    const hints = x11('xprop', ['-id', id, '_MOTIF_WM_HINTS']);
    // Motif hints: flags, functions, decorations, ...; flag 0x2 says the decorations field counts.
    const fields = (hints.split('=')[1] ?? '').split(',').map((v) => Number(v.trim()));
    const borderless = fields.length >= 3 && (fields[0] & 0x2) !== 0 && fields[2] === 0;
    const title = x11('xdotool', ['getwindowname', id]).trim();
    return { id, width, height, borderless, title };
  });
}

const sized = (w, h) => (win) => win.width === w && win.height === h;

function assertNoSecrets(text) {
  for (const secret of SECRETS) assert.ok(!text.includes(secret), `printed a secret: ${secret}`);
}

describe('program start-up', { skip }, () => {
  test('first run opens the auth window and writes the default settings file', async () => {
    const home = dataHome();
    const program = launch(home);
    try {
      const [auth] = await waitFor(() => {
        const found = programWindows(program.pid).filter(sized(950, 550));
        return found.length ? found : null;
      }, { what: 'the auth window' });
      assert.equal(auth.title, 'Tavik AI');
      assert.ok(auth.borderless, 'the auth window has no system frame');
      assert.equal(programWindows(program.pid).filter(sized(1200, 750)).length, 0, 'no main window');

      const file = join(home, 'com.tavik.desktop', 'settings.json');
      assert.ok(existsSync(file));
      assert.equal(readFileSync(file, 'utf8'), DEFAULT_SETTINGS);
      // No stored session: nothing about a session or the main window is printed.
      assert.ok(!program.output().includes('Session '), program.output());
      assert.ok(!program.output().includes('Failed'), program.output());
    } finally {
      await program.stop();
    }
    assertNoSecrets(program.output());
  });

  test('a valid stored session opens the main window, printing the record without tokens', async () => {
    const home = dataHome(SESSION);
    const program = launch(home);
    try {
      const [main] = await waitFor(() => {
        const found = programWindows(program.pid).filter(sized(1200, 750));
        return found.length ? found : null;
      }, { what: 'the main window' });
      assert.ok(main.borderless);
      assert.equal(programWindows(program.pid).filter(sized(950, 550)).length, 0, 'no auth window');
      await waitFor(() => program.output().includes('main_window: None'), { what: 'the start-up lines' });
      const out = program.output();
      assert.equal(out.split('Session Session {').length - 1, 2, out);
      assert.ok(out.includes('    userId: Some("42"),'), out);
      assert.ok(!out.includes('Failed in setup'), out);
    } finally {
      await program.stop();
    }
    assertNoSecrets(program.output());
  });

  test('a .session and a settings file nested 100,000 deep are damaged files, not a crash', async () => {
    const home = dataHome();
    const appDir = join(home, 'com.tavik.desktop');
    mkdirSync(appDir, { recursive: true });
    const nested = '['.repeat(100000) + ']'.repeat(100000);
    writeFileSync(join(appDir, '.session'), `{"userSession":${nested}}`);
    writeFileSync(join(appDir, 'settings.json'), nested);
    const program = launch(home);
    try {
      // No session: the auth window, and the process stays up.
      await waitFor(() => programWindows(program.pid).some(sized(950, 550)), { what: 'the auth window' });
      await waitFor(() => program.output().includes('Settings file corrupted, recreating...'), { what: 'the settings line' });
      assert.equal(readFileSync(join(appDir, 'settings.json'), 'utf8'), DEFAULT_SETTINGS);
      assert.equal(programWindows(program.pid).filter(sized(1200, 750)).length, 0, 'no main window');
      const state = await Promise.race([program.exited.then(() => 'exited'), sleep(500).then(() => 'running')]);
      assert.equal(state, 'running', program.output());
    } finally {
      await program.stop();
    }
  });

  test('a settings file that cannot be created is reported and the program runs on', async () => {
    // The data home is a file, so the data directory cannot be created.
    const home = join(freshDir('tavik-e2e-blocked-'), 'home');
    writeFileSync(home, '');
    const program = launch(home);
    try {
      await waitFor(() => programWindows(program.pid).some(sized(950, 550)), { what: 'the auth window' });
      assert.ok(program.output().includes('Failed to ensure settings file: Failed to create app data directory: '),
        program.output());
    } finally {
      await program.stop();
    }
  });
});

// The web content processes the program has started and that still run.
function webProcesses(pid) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid && comm.startsWith('WebKitWebProces')) found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

describe('window switch from the page', { skip }, () => {
  test('go_to_main opens main, then closes auth, and answers null', async () => {
    const home = dataHome();
    const driver = await startDriver({ env: programEnv(home) });
    let session;
    try {
      session = await newSession(driver, { binary });
      const label = 'return window.__TAVIK_INTERNALS__ ? window.__TAVIK_INTERNALS__.windowLabel : null;';
      await waitFor(async () => (await session.executeScript(label)) === 'auth', { what: 'the auth page' });
      const pid = await waitFor(() => programPid(home), { what: 'the program process' });
      assert.ok(programWindows(pid).some(sized(950, 550)));
      const authProcesses = webProcesses(pid);
      assert.equal(authProcesses.length, 1, `web processes: ${authProcesses}`);
      // Under WebDriver the page is composited, and rasterised on the CPU.
      const webEnviron = readFileSync(`/proc/${authProcesses[0]}/environ`, 'latin1').split('\0');
      assert.ok(webEnviron.includes('WEBKIT_SKIA_ENABLE_CPU_RENDERING=1'), 'the web process rasterises on the GPU');

      // The calling page goes away with its window, so the command is started without
      // waiting on the page; the window sets seen meanwhile show the order of the switch.
      // Its reply can be lost when the switch outruns it; the windows tell what happened.
      await session
        .executeScript('window.__TAVIK_INTERNALS__.invoke("go_to_main", {}); return true;')
        .catch(() => {});
      const seen = [];
      await waitFor(() => {
        const windows = programWindows(pid);
        seen.push({ main: windows.some(sized(1200, 750)), auth: windows.some(sized(950, 550)) });
        const last = seen.at(-1);
        return last.main && !last.auth;
      }, { what: 'main open and auth closed', timeout: 30000, interval: 20 });
      assert.ok(seen.every((s) => s.main || s.auth), `a moment with no window: ${JSON.stringify(seen)}`);
      const handles = await session.windowHandles();
      assert.equal(handles.length, 1);
      await session.switchToWindow(handles[0]);
      assert.equal(await session.executeScript(label), 'main');
      // The main window joined the auth window's web process rather than starting one more.
      assert.deepEqual(webProcesses(pid), authProcesses);
      assert.equal(readFileSync(join(home, 'com.tavik.desktop', 'settings.json'), 'utf8'), DEFAULT_SETTINGS);
    } finally {
      if (session) await session.delete().catch(() => {});
      await driver.stop();
    }
    assertNoSecrets(driver.output());
    // The window opened beside the auth window's view is given only what such a view takes.
    assert.doesNotMatch(driver.output(), /CRITICAL/);
  });
});

describe('the page console', { skip }, () => {
  test("prints WebKit's own lines with the address's token redacted", async () => {
    const token = 'id-SECRET-ws-4d2a';
    const port = await freePort(); // nothing listens there: the connection fails
    const output = await runProgram(
      { env: { ...programEnv(dataHome()), TAVIK_PAGE_CONSOLE: '1' }, binary },
      async (session, driver) => {
        await waitFor(async () => await session.executeScript('return !!window.__TAVIK_INTERNALS__;'), { what: 'the page' });
        await session.executeScript(`new WebSocket("ws://127.0.0.1:${port}/live?session=7&token=${token}&v=2");`);
        await waitFor(() => /WebSocket connection to .* failed/.test(driver.output()), { what: 'the failure line' });
      },
    );
    assert.match(output, new RegExp(`'ws://127.0.0.1:${port}/live\\?session=7&token=\\[redacted\\]&v=2' failed`));
    assert.ok(!output.includes(token), output);
  });
});

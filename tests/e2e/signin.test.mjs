// Sign-in and sign-out in the real program (run under scripts/with-test-env.sh), against
// the page's fake services over https on 127.0.0.1: typed and clicked as a user does in
// the auth window, the main window opens, the stored session is sealed on disk, a restart
// opens main directly, and signing out from the profile page returns to auth. Screenshots
// of the sign-in pages go to signin-shots/ in the working directory.
// TAVIK_BINARY names the program; ctest passes it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startFakes } from './lib/fakes.mjs';
import { clearField, followNavLink, typeInto } from './lib/input.mjs';
import { newSession, runProgram, startDriver, waitFor } from './lib/webdriver.mjs';
import {
  BODY_TEXT, BUTTON, LABEL, PATH, clickButton, elementId, storedRecord, switchToWindow, waitForPath,
} from './lib/signin.mjs';
import { scratchDirs } from './lib/scratch.mjs';
import { binary, programSkipReason } from './lib/program.mjs';

const skip = programSkipReason();

const shots = join(process.cwd(), 'signin-shots');
const scratch = scratchDirs();
const freshHome = () => scratch.freshDir('tavik-e2e-signin-');
let fakes;

async function screenshot(session, name) {
  mkdirSync(shots, { recursive: true });
  // Let the page transition and the carousel settle.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await waitFor(() => session.executeScript('return document.getAnimations().length === 0;'), {
    timeout: 5000,
    what: 'animations to finish',
  }).catch(() => {});
  await session.screenshot(join(shots, `${name}.png`));
}

const sessionFile = (home) => join(home, 'com.tavik.desktop', '.session');

function withProgram(home, body) {
  return runProgram({ env: fakes.programEnv(home), binary }, body);
}

// The native yes/no dialog: focus it and press Enter on its default button ("Logout").
async function acceptDialog(title) {
  const search = () =>
    execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' });
  const id = await waitFor(
    () => {
      try {
        return search().trim().split('\n')[0] || null;
      } catch {
        return null; // nothing found yet
      }
    },
    { timeout: 15000, what: `the "${title}" dialog` },
  );
  execFileSync('xdotool', ['windowfocus', id]);
  await new Promise((resolve) => setTimeout(resolve, 300));
  execFileSync('xdotool', ['key', 'Return']);
}

describe('sign-in against the fake services', { skip }, () => {
  before(async () => {
    fakes = await startFakes();
  });
  after(async () => {
    await fakes?.stop();
    scratch.removeAll();
  });

  test('sign in, sealed session, restart into main, sign out to auth', async () => {
    const ada = fakes.user('ada@example.test');
    const typed = 'Ada@Example.test';
    const home = freshHome();
    let record;

    const firstRun = await withProgram(home, async (session, driver) => {
      await waitFor(async () => (await session.executeScript(BODY_TEXT)).includes('Get Started'), {
        timeout: 30000,
        what: 'the welcome page',
      });
      assert.equal(await session.executeScript(LABEL), 'auth');
      await screenshot(session, '1-welcome');
      await clickButton(session, 'Get Started');
      await waitForPath(session, '/auth/step2');
      await waitFor(() => session.findElement('input#email'), { what: 'the e-mail field' });
      await screenshot(session, '2-sign-in');

      // An address without an account: the check's message shows once the field is left.
      await typeInto(driver, session, 'input#email', 'nobody@example.test');
      await typeInto(driver, session, 'input#password', 'x');
      await waitFor(async () => (await session.executeScript(BODY_TEXT)).includes('User does not exist'), {
        what: 'the e-mail check message',
      });

      // A wrong password: the provider refuses it and the page stays on the form.
      await clearField(driver, session, 'input#email');
      await typeInto(driver, session, 'input#email', typed);
      await clearField(driver, session, 'input#password');
      await typeInto(driver, session, 'input#password', `${ada.password}!`);
      await clickButton(session, 'Submit');
      await waitFor(
        async () => {
          const log = await fakes.control('identity', 'log');
          return log.entries.some((e) => e.challenge === 'PASSWORD_VERIFIER' && e.status === 400);
        },
        { what: 'the refused password claim' },
      );
      // The button is usable again and what was typed is still there.
      await waitFor(async () => elementId(await session.executeScript(BUTTON, ['Submit'])), {
        what: 'Submit to be usable again',
      });
      await screenshot(session, '3-sign-in-refused');
      assert.equal((await session.executeScript(PATH)).replace(/\/$/, ''), '/auth/step2');
      await clearField(driver, session, 'input#password');
      await typeInto(driver, session, 'input#password', ada.password);
      await clickButton(session, 'Submit');

      await switchToWindow(session, 'main');
      record = await storedRecord(session);
    });

    assert.deepEqual(Object.keys(record).sort(), [
      'accessToken', 'expireAt', 'idToken', 'refreshToken', 'userId', 'username', 'workspaceId',
    ]);
    assert.equal(record.username, typed, 'the address as typed');
    assert.equal(record.userId, ada.userId);
    assert.equal(record.workspaceId, ada.workspaces[0].id);
    const idClaims = JSON.parse(Buffer.from(record.idToken.split('.')[1], 'base64url').toString());
    assert.equal(record.expireAt, idClaims.exp);
    assert.equal(idClaims.sub, ada.sub);

    // Sealed on disk: neither a token nor the record's shape stands in the file.
    const raw = readFileSync(sessionFile(home)).toString('latin1');
    for (const secret of [record.idToken, record.accessToken, record.refreshToken, 'userSession', 'eyJ']) {
      assert.ok(!raw.includes(secret), 'the .session file holds something in the clear');
    }
    const backendLog = (await fakes.control('mainApi', 'log')).entries;
    assert.ok(backendLog.some((e) => e.path === '/api/v3/user/check' && e.authorization === 'none'));
    assert.ok(backendLog.some((e) => e.path === '/api/v1/login' && e.authorization === 'ok' && e.sub === ada.sub));

    // Restart: the stored session opens main first; sign out from the profile page.
    const secondRun = await withProgram(home, async (session, driver) => {
      await waitFor(async () => (await session.executeScript(LABEL)) === 'main', {
        timeout: 30000,
        what: 'main as the first window',
      });
      await followNavLink(driver, session, '/Profile');
      await clickButton(session, 'Sign out');
      await acceptDialog('Logout');
      await switchToWindow(session, 'auth');
      await waitForPath(session, '/auth/step1');
      assert.equal(await storedRecord(session), undefined, 'no userSession after sign-out');
    });

    for (const output of [firstRun, secondRun]) {
      for (const secret of [ada.password, record.idToken, record.accessToken, record.refreshToken]) {
        assert.ok(!output.includes(secret), 'a password or token reached the output');
      }
    }
  });

  test('without the test certificate setting the page cannot reach the fakes', async () => {
    const home = freshHome();
    const env = fakes.programEnv(home);
    delete env.TAVIK_TEST_TLS_CERT;
    const driver = await startDriver({ env });
    let session;
    try {
      session = await newSession(driver, { binary });
      await waitFor(async () => (await session.executeScript(LABEL)) === 'auth', { what: 'the auth page' });
      const outcome = await session.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
        fetch(arguments[0], { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"email":"a@b.c"}' })
          .then((r) => done('answered ' + r.status), () => done('failed'));`,
        [`${fakes.info.mainApi}/api/v3/user/check`],
      );
      assert.equal(outcome, 'failed');
    } finally {
      if (session) await session.delete().catch(() => {});
      await driver.stop();
    }
  });

  test('a user with SMS verification signs in through the code page', async () => {
    const grace = fakes.user('grace@example.test');
    const home = freshHome();
    await withProgram(home, async (session, driver) => {
      await clickButton(session, 'Get Started');
      await waitFor(() => session.findElement('input#email'), { what: 'the e-mail field' });
      await typeInto(driver, session, 'input#email', grace.email);
      await typeInto(driver, session, 'input#password', grace.password);
      await clickButton(session, 'Submit');
      await waitForPath(session, '/auth/step3');
      await screenshot(session, '4-verification');
      await typeInto(driver, session, 'input[aria-label="Digit 1"]', grace.smsCode);
      await clickButton(session, 'Verify Code');
      await switchToWindow(session, 'main');
      const record = await storedRecord(session);
      assert.equal(record.username, grace.email);
      assert.equal(record.workspaceId, grace.workspaces[0].id);
    });
  });
});

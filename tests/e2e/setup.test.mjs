// Session set-up and history in the real program (run under scripts/with-test-env.sh),
// against the page's fake services over https on 127.0.0.1, as a user does it: starting
// signed in (a first run stores a session the identity fake issued), start an interview set-up from the home page with a small PDF chosen through the file
// field, land in the live interview page, then open the history and the new session's
// details. Screenshots of each page go to setup-shots/ in the working directory.
// TAVIK_BINARY names the program; ctest passes it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startFakes } from './lib/fakes.mjs';
import { followNavLink, typeInto } from './lib/input.mjs';
import { runProgram, waitFor } from './lib/webdriver.mjs';
import { scratchDirs } from './lib/scratch.mjs';
import { binary, programSkipReason } from './lib/program.mjs';

const skip = programSkipReason();

const shots = join(process.cwd(), 'setup-shots');
const { freshDir, removeAll: removeScratch } = scratchDirs();
let fakes;

// A one-page PDF, small enough to read.
const PDF = `%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj
trailer << /Root 1 0 R >>
%%EOF
`;

const LABEL = 'return window.__TAVIK_INTERNALS__ ? window.__TAVIK_INTERNALS__.windowLabel : null;';
const LOCATION = 'return location.pathname + location.search;';
const BODY_TEXT = 'return document.body.innerText;';
const BUTTON = `return [...document.querySelectorAll('button')]
  .find((b) => b.textContent.trim().startsWith(arguments[0]) && !b.disabled) ?? null;`;

const elementId = (ref) => (ref ? Object.values(ref)[0] : null);

async function clickButton(session, text) {
  const id = await waitFor(async () => elementId(await session.executeScript(BUTTON, [text])), {
    timeout: 20000,
    what: `an enabled "${text}" button`,
  });
  await session.click(id);
}

async function clickElement(session, css) {
  const id = await waitFor(() => session.findElement(css), { timeout: 20000, what: css });
  await session.click(id);
}

async function waitForText(session, text) {
  await waitFor(async () => (await session.executeScript(BODY_TEXT)).includes(text), {
    timeout: 20000,
    what: `"${text}" on the page`,
  });
}

async function waitForLocation(session, pattern) {
  return waitFor(
    async () => {
      const location = await session.executeScript(LOCATION);
      return pattern.test(location) ? location : null;
    },
    { timeout: 20000, what: `an address like ${pattern}` },
  );
}

function withProgram(home, body) {
  return runProgram({ env: { ...process.env, ...fakes.env, XDG_DATA_HOME: home }, binary }, body);
}

// Stores `record` as the signed-in user's session, through the shell's store as the
// sign-in page does, so the next start opens the main window.
async function storeSession(session, record) {
  const rid = await session.invoke('plugin:store|load', { path: '.session' });
  assert.ok('ok' in rid, `store load failed: ${JSON.stringify(rid)}`);
  for (const [cmd, args] of [
    ['plugin:store|set', { rid: rid.ok, key: 'userSession', value: record }],
    ['plugin:store|save', { rid: rid.ok }],
  ]) {
    const answer = await session.invoke(cmd, args);
    assert.ok('ok' in answer, `${cmd} failed: ${JSON.stringify(answer)}`);
  }
}

async function screenshot(session, name) {
  mkdirSync(shots, { recursive: true });
  // Let the page's entrance animation settle.
  await new Promise((resolve) => setTimeout(resolve, 700));
  await session.screenshot(join(shots, `${name}.png`));
}

describe('session set-up and history against the fake services', { skip }, () => {
  before(async () => {
    fakes = await startFakes();
  });
  after(async () => {
    await fakes?.stop();
    removeScratch();
  });

  test('set up an interview with a PDF, open its live page, then its details', async () => {
    const ada = fakes.user('ada@example.test');
    const record = await fakes.storedSession(ada.email);
    const home = freshDir('tavik-e2e-setup-');
    const cvPath = join(freshDir('tavik-e2e-cv-'), 'ada-cv.pdf');
    writeFileSync(cvPath, PDF);

    const firstRun = await withProgram(home, async (session) => {
      await waitFor(async () => (await session.executeScript(LABEL)) === 'auth', {
        timeout: 30000,
        what: 'the auth window',
      });
      await storeSession(session, record);
    });

    const secondRun = await withProgram(home, async (session, driver) => {
      await waitFor(async () => (await session.executeScript(LABEL)) === 'main', {
        timeout: 30000,
        what: 'main as the first window',
      });

      // Home: the counts and recent lists come from the fake services' 95 sessions.
      await waitForText(session, 'Last Interviewee');
      await waitForText(session, '95');
      await screenshot(session, '1-home');

      await clickElement(session, 'a[href="/interviewee"]');
      await waitForText(session, 'Interview Type');
      await clickElement(session, 'label[for="int-type-phone"]');
      // The file chooser's input takes the path, as the system dialog would hand it over.
      await typeInto(driver, session, 'input#resume-file', cvPath);
      await waitForText(session, 'ada-cv.pdf');
      await typeInto(driver, session, 'input#job-title', 'Staff Engineer');
      await typeInto(driver, session, 'input#company-name', 'Analytical Engines');
      await screenshot(session, '2-interview-setup');
      await clickButton(session, 'Continue');

      const live = await waitForLocation(session, /^\/interviewee\/iv-new-1\/?$/);
      assert.match(live, /iv-new-1/);
      // The live page read the stored set-up: a phone interview listens to the microphone.
      await waitForText(session, 'Mic Device');
      assert.ok(!(await session.executeScript(BODY_TEXT)).includes('Audio Device'));
      await screenshot(session, '3-live-interview');

      await followNavLink(driver, session, '/Sessions');
      await waitForText(session, 'Interviewee Session');
      await screenshot(session, '4-history');
      await clickButton(session, 'Interviewee Session');
      await waitForLocation(session, /^\/sessions\/iv-new-1\/?\?type=Interviewee$/);
      await waitForText(session, 'Staff Engineer');
      const details = await session.executeScript(BODY_TEXT);
      assert.ok(details.includes('ada-cv.pdf'), 'the details header names the CV');
      await screenshot(session, '5-session-details');
    });

    for (const output of [firstRun, secondRun]) {
      for (const secret of [record.idToken, record.accessToken, record.refreshToken]) {
        assert.ok(!output.includes(secret), 'a token reached the output');
      }
    }
  });
});

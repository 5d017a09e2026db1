// A live help session in the whole program (run under scripts/with-test-env.sh): a phrase
// spoken with espeak-ng into the default sink of the private sound server is captured from
// its monitor (loopback), recognised by the fake speech service, forwarded by the page to
// the fake AI service over its WebSocket, and the streamed answer shows in the page.
// TAVIK_BINARY names the program and TAVIK_FAKE_SPEECH the fake speech service; ctest
// passes both. The AI-service fake runs from ui/e2e/fakes with tsx.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { scratchDirs } from './lib/scratch.mjs';
import { binary, programPath, programSkipReason } from './lib/program.mjs';
import { startDriver, waitFor } from './lib/webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const tsx = join(root, 'ui', 'node_modules', '.bin', 'tsx');
const aiFake = join(root, 'ui', 'e2e', 'fakes', 'aiService.ts');
const speechFake = programPath('TAVIK_FAKE_SPEECH');
const skip =
  programSkipReason('TAVIK_BINARY', 'TAVIK_FAKE_SPEECH') ||
  (!existsSync(tsx) ? 'the page packages are not installed (ui/node_modules)' : false);

const PHRASE = 'Tell me about a project you are proud of';
const SESSION_ID = 'ch-live-e2e';

const { freshDir, removeAll: removeScratch } = scratchDirs();
const children = [];
after(() => {
  for (const child of children) if (child.exitCode === null) child.kill('SIGTERM');
  removeScratch();
});


// Starts a helper process and resolves with the JSON of its first line.
function startHelper(command, args) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let errors = '';
  child.stderr.on('data', (d) => (errors += d));
  const ready = new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => resolve(JSON.parse(line)));
    child.once('exit', (code) => reject(new Error(`${command} ended (${code}): ${errors}`)));
  });
  return { child, ready, errors: () => errors };
}

// A control of the AI-service fake, trusting exactly its certificate.
function aiControl(baseUrl, certPem, action, body = {}) {
  const data = Buffer.from(JSON.stringify(body));
  return new Promise((resolve, reject) => {
    const req = httpsRequest(`${baseUrl}/__control/${action}`, {
      method: 'POST',
      ca: certPem,
      headers: { 'Content-Type': 'application/json', 'Content-Length': String(data.length) },
    }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('end', () => (res.statusCode === 200 ? resolve(JSON.parse(text)) : reject(new Error(text))));
    });
    req.on('error', reject);
    req.end(data);
  });
}

// The WebDriver session, made here because the page's WebSocket goes to the fake's
// throw-away certificate: the session accepts it (acceptInsecureCerts).
async function newInsecureSession(driver) {
  const call = async (method, path, body) => {
    const response = await fetch(driver.base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const payload = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(payload.value)}`);
    return payload.value;
  };
  const created = await call('POST', '/session', {
    capabilities: {
      alwaysMatch: {
        acceptInsecureCerts: true,
        'webkitgtk:browserOptions': { binary, args: [], useOverlayScrollbars: true },
      },
    },
  });
  const base = `/session/${created.sessionId}`;
  return {
    executeScript: (script, args = []) => call('POST', `${base}/execute/sync`, { script, args }),
    async screenshot(path) {
      const png = Buffer.from(await call('GET', `${base}/screenshot`), 'base64');
      writeFileSync(path, png);
      return png;
    },
    delete: () => call('DELETE', base),
  };
}

const READ_PAGE = `
  const text = (id) => document.querySelector('[data-testid="' + id + '"]')?.textContent ?? '';
  const buttons = [...document.querySelectorAll('button')].map((b) => b.textContent.trim());
  return {
    path: location.pathname,
    label: window.__TAVIK_INTERNALS__ ? window.__TAVIK_INTERNALS__.windowLabel : null,
    started: buttons.includes('Stop'),
    // Stop shows from the click on; Send is enabled only while the socket is open.
    connected: [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Send' && !b.disabled),
    startShown: buttons.includes('Start'),
    transcript: text('transcript-list'),
    answers: text('ai-message-list'),
    // Formatted only by the page's answer worker: shows that it runs in the program.
    answerBold: document.querySelector('[data-testid="ai-message-list"] strong')?.textContent ?? null,
    audioPanel: document.body.textContent.includes('Audio Device'),
  };`;

const CLICK = `
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);
  if (!button) return false;
  button.click();
  return true;`;

describe('live help session in the program', { skip }, () => {
  test('speech played into the default sink reaches the AI service and its answer shows', async () => {
    const work = freshDir('tavik-live-e2e-');
    const speech = startHelper(speechFake, ['--dir', work, '--phrase', PHRASE]);
    const ai = startHelper(tsx, [aiFake]);
    const [speechInfo, aiInfo] = await Promise.all([speech.ready, ai.ready]);
    const certPem = readFileSync(aiInfo.certFile, 'utf8');
    const speechKey = readFileSync(speechInfo.keyFile, 'utf8');
    const { userId, idToken } = aiInfo.user;

    // Signed in: a stored session with the fake identity's token (read in the clear).
    const home = freshDir('tavik-live-data-');
    mkdirSync(join(home, 'com.tavik.desktop'), { recursive: true });
    writeFileSync(join(home, 'com.tavik.desktop', '.session'), JSON.stringify({
      userSession: { idToken, refreshToken: 'refresh-live', userId, username: 'live@example.test', expireAt: Math.floor(Date.now() / 1000) + 3600 },
    }));
    const env = {
      ...process.env,
      XDG_DATA_HOME: home,
      HELP_SERVICE_URL: aiInfo.helpUrl,
      INTERVIEW_SERVICE_URL: aiInfo.interviewUrl,
      SPEECH_ENDPOINT: speechInfo.endpoint,
      SPEECH_CA_FILE: speechInfo.caFile,
      SPEECH_KEY: speechKey,
    };

    const driver = await startDriver({ env });
    let session;
    try {
      session = await newInsecureSession(driver);
      await waitFor(async () => (await session.executeScript(READ_PAGE)).label === 'main', { what: 'the main window' });
      // An in-page move, as the help set-up makes once the service created the session.
      await session.executeScript(`
        const state = { ...history.state, __TSR_index: (history.state?.__TSR_index ?? 0) + 1 };
        history.pushState(state, '', arguments[0]);
        dispatchEvent(new PopStateEvent('popstate', { state }));
        return true;`, [`/contextualHelp/${SESSION_ID}/`]);
      await waitFor(async () => {
        const page = await session.executeScript(READ_PAGE);
        return page.path === `/contextualHelp/${SESSION_ID}/` && page.startShown && page.audioPanel;
      }, { what: 'the live help page' });

      assert.ok(await session.executeScript(CLICK, ['Start']));
      await waitFor(async () => (await session.executeScript(READ_PAGE)).connected, { what: 'the AI service connection' });

      // Speak until the phrase comes back as a question (the capture may start a little
      // after the button's answer).
      const wav = join(work, 'phrase.wav');
      execFileSync('espeak-ng', ['-w', wav, PHRASE]);
      const asked = async () => {
        const { frames } = await aiControl(aiInfo.helpUrl, certPem, 'received');
        return frames.find((f) => f.frame.message_type === 'Others');
      };
      let played = 0;
      const question = await waitFor(async () => {
        const found = await asked();
        if (!found) {
          execFileSync('paplay', [wav]);
          played += 1;
        }
        return found;
      }, { what: 'the question at the AI service', timeout: 60000, interval: 500 });
      // Silence alone recognises nothing: the question came from what was played.
      assert.ok(played > 0);
      assert.deepEqual(question.keys, ['message_type', 'content_text', 'content_image']);
      assert.deepEqual(question.frame, { message_type: 'Others', content_text: PHRASE, content_image: 'None' });

      const page = await waitFor(async () => {
        const now = await session.executeScript(READ_PAGE);
        return now.answers.includes(`you asked "${PHRASE}"`) && now.answerBold ? now : null;
      }, { what: 'the streamed answer, formatted' });
      assert.equal(page.answerBold, 'Suggested answer:');
      assert.ok(page.transcript.includes(PHRASE), page.transcript);
      const { connections, violations } = await aiControl(aiInfo.helpUrl, certPem, 'received');
      assert.deepEqual(violations, []);
      assert.equal(connections[0].sessionId, SESSION_ID);
      assert.equal(connections[0].token, 'valid');

      const shot = join(process.env.TAVIK_E2E_SHOTS ?? work, 'live-help-program.png');
      await session.screenshot(shot);
      console.log(`screenshot: ${shot}`);

      assert.ok(await session.executeScript(CLICK, ['Stop']));
      await waitFor(async () => {
        const { connections: now } = await aiControl(aiInfo.helpUrl, certPem, 'received');
        return now[0].closeCode === 1000;
      }, { what: 'the close at the AI service' });
    } catch (error) {
      // What the page showed when it went wrong.
      if (session) {
        const page = await session.executeScript(READ_PAGE).catch((e) => e.message);
        await session.screenshot(join(process.env.TAVIK_E2E_SHOTS ?? work, 'live-help-failure.png')).catch(() => {});
        error.message += `\npage: ${JSON.stringify(page)}`;
      }
      throw error;
    } finally {
      if (session) await session.delete().catch(() => {});
      await driver.stop();
    }
    for (const secret of [idToken, speechKey]) {
      assert.ok(!driver.output().includes(secret), 'the program printed a secret');
    }
    speech.child.kill('SIGTERM');
    await new Promise((resolve) => speech.child.once('exit', resolve));
    assert.ok(!/violation:/.test(speech.errors()), speech.errors());
  });
});

// Quitting the whole program while a transcription streams to the local speech fake (run
// under scripts/with-test-env.sh): a close of the window as its title bar makes it, SIGTERM
// and SIGINT each end the process with status 0, promptly, and with no thread of the core
// left running (test builds print "core threads left at exit: ..." as the last thing they
// do). The program runs through a small wrapper that records its exit status and the time
// it ended, since WebKitWebDriver, not the test, is its parent. A quit while a store save
// waits on a keyring that never answers is just as prompt, and leaves no file behind.
// TAVIK_BINARY names the program and TAVIK_FAKE_SPEECH the fake speech service.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { binary, programPath, programPid, programSkipReason, threadNames } from './lib/program.mjs';
import { startStalledKeyring } from './lib/keyring.mjs';
import { scratchDirs } from './lib/scratch.mjs';
import { newSession, startDriver, waitFor } from './lib/webdriver.mjs';

const skip = programSkipReason('TAVIK_BINARY', 'TAVIK_FAKE_SPEECH');
const speechFake = programPath('TAVIK_FAKE_SPEECH');

// Far above the goal of 300 ms, so that a loaded machine does not fail the test; the
// figure itself is printed.
const EXIT_BOUND_MS = 5000;
const LISTENING = '... Starting to listen to system audio ...';

const { freshDir, removeAll } = scratchDirs();
const children = [];
after(() => {
  for (const child of children) if (child.exitCode === null) child.kill('SIGTERM');
  removeAll();
});

function startSpeechFake(dir) {
  const child = spawn(speechFake, ['--dir', dir, '--phrase', 'never heard'], { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let errors = '';
  child.stderr.on('data', (d) => (errors += d));
  return new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', (line) => resolve(JSON.parse(line)));
    child.once('exit', (code) => reject(new Error(`the speech fake ended (${code}): ${errors}`)));
  });
}

const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;

// A wrapper for WebKitWebDriver to start: runs the program, then writes "<status> <ms>"
// (the end as milliseconds since the epoch, read without starting a process) to `result`.
function wrapper(dir, result) {
  const script = join(dir, 'run-program.sh');
  writeFileSync(script, [
    '#!/bin/bash',
    `${quote(binary)} "$@"`,
    'status=$?',
    'ended=${EPOCHREALTIME/[.,]/}',
    `printf '%s %s\\n' "$status" "\${ended:0:-3}" > ${quote(result)}.part`,
    `mv ${quote(result)}.part ${quote(result)}`,
    'exit "$status"',
    '',
  ].join('\n'));
  chmodSync(script, 0o755);
  return script;
}

const START_TRANSCRIPTION = `
  const internals = window.__TAVIK_INTERNALS__;
  const onEvent = { __tavikChannel: internals.registerChannel(() => {}) };
  internals.invoke('start_audio_transcription', { onEvent }).catch(() => {});
  return true;`;

// What the title bar's close button sends: the page does not wait for its answer.
const CLOSE_FROM_TITLE_BAR = `
  window.__TAVIK_INTERNALS__.invoke('plugin:window|close', { label: window.__TAVIK_INTERNALS__.windowLabel })
    .catch(() => {});
  return true;`;

const QUITS = [
  // The script's own answer may be lost with the window.
  { how: 'the window closed from its title bar', quit: (session) => session.executeScript(CLOSE_FROM_TITLE_BAR).catch(() => {}) },
  { how: 'SIGTERM', quit: (session, pid) => process.kill(pid, 'SIGTERM') },
  { how: 'SIGINT', quit: (session, pid) => process.kill(pid, 'SIGINT') },
];

describe('quitting mid-transcription', { skip }, () => {
  for (const { how, quit } of QUITS) {
    test(`${how}: status 0, promptly, with no core thread left`, async () => {
      const work = freshDir('tavik-quit-e2e-');
      const speech = await startSpeechFake(work);
      const home = freshDir('tavik-quit-data-');
      const result = join(work, 'exit');
      const driver = await startDriver({
        env: {
          ...process.env,
          XDG_DATA_HOME: home,
          SPEECH_ENDPOINT: speech.endpoint,
          SPEECH_CA_FILE: speech.caFile,
          SPEECH_KEY: readFileSync(speech.keyFile, 'utf8'),
        },
      });
      let session;
      let quitAt;
      try {
        session = await newSession(driver, { binary: wrapper(work, result) });
        await waitFor(async () => await session.executeScript('return !!window.__TAVIK_INTERNALS__;'), { what: 'the page' });
        assert.ok(await session.executeScript(START_TRANSCRIPTION));
        await waitFor(() => driver.output().includes(LISTENING), { what: 'the transcription to stream' });
        const pid = await waitFor(() => programPid(home), { what: 'the program process' });

        // The census at exit sees the core's threads by their names: here they are.
        const running = threadNames(pid);
        for (const name of ['tavik:pool', 'tavik:blocking', 'tavik:pulse']) {
          assert.ok(running.includes(name), `no ${name} thread among ${running}`);
        }

        quitAt = Date.now();
        await quit(session, pid);
        const [status, endedAt] = await waitFor(
          () => existsSync(result) && readFileSync(result, 'utf8').trim().split(' ').map(Number),
          { what: 'the program to exit', interval: 10 },
        );
        const elapsed = endedAt - quitAt;
        console.log(`quit by ${how} mid-transcription: exit status ${status} after ${elapsed} ms`);
        assert.equal(status, 0, driver.output());
        assert.ok(elapsed < EXIT_BOUND_MS, `exit took ${elapsed} ms`);
        await waitFor(() => driver.output().includes('core threads left at exit: '), { what: 'the census' });
        assert.match(driver.output(), /core threads left at exit: none\n/);
      } finally {
        if (session) await session.delete().catch(() => {});
        await driver.stop();
      }
    });
  }
});

// Saves a store whose key the keyring is asked for; the outcome is kept in the page.
const START_SAVE = `
  const internals = window.__TAVIK_INTERNALS__;
  window.__tavikSave = 'pending';
  internals.invoke('plugin:store|save', { rid: arguments[0] })
    .then(() => (window.__tavikSave = 'saved'), () => (window.__tavikSave = 'failed'));
  return true;`;

describe('quitting while the keyring holds a store save', { skip: programSkipReason('TAVIK_BINARY') }, () => {
  test('the window closed from its title bar: status 0, promptly, nothing written', async () => {
    const work = freshDir('tavik-quit-e2e-');
    const home = freshDir('tavik-quit-data-');
    const result = join(work, 'exit');
    const keyring = await startStalledKeyring({ dir: work });
    const driver = await startDriver({
      env: { ...process.env, XDG_DATA_HOME: home, DBUS_SESSION_BUS_ADDRESS: keyring.address, NO_AT_BRIDGE: '1' },
    });
    let session;
    try {
      session = await newSession(driver, { binary: wrapper(work, result) });
      await waitFor(async () => await session.executeScript('return !!window.__TAVIK_INTERNALS__;'), { what: 'the page' });
      const loaded = await session.invoke('plugin:store|load', { path: 'quit-probe' });
      assert.ok(loaded && 'ok' in loaded, JSON.stringify(loaded));
      assert.deepEqual(await session.invoke('plugin:store|set', { rid: loaded.ok, key: 'k', value: 'v' }), { ok: null });
      assert.ok(await session.executeScript(START_SAVE, [loaded.ok]));
      // Far longer than a keyring that answers takes: the save waits on it.
      await new Promise((resolve) => setTimeout(resolve, 1500));
      assert.equal(await session.executeScript('return window.__tavikSave;'), 'pending');

      const quitAt = Date.now();
      await session.executeScript(CLOSE_FROM_TITLE_BAR).catch(() => {});
      const [status, endedAt] = await waitFor(
        () => existsSync(result) && readFileSync(result, 'utf8').trim().split(' ').map(Number),
        { what: 'the program to exit', interval: 10 },
      );
      const elapsed = endedAt - quitAt;
      console.log(`quit by the title bar during a held keyring call: exit status ${status} after ${elapsed} ms`);
      assert.equal(status, 0, driver.output());
      assert.ok(elapsed < EXIT_BOUND_MS, `exit took ${elapsed} ms`);
      await waitFor(() => driver.output().includes('core threads left at exit: '), { what: 'the census' });
      assert.match(driver.output(), /core threads left at exit: none\n/);
      // Given up, not taken for a missing keyring: no key file, no store file.
      assert.doesNotMatch(driver.output(), /Secret Service not reachable/);
      const dataDir = join(home, 'com.tavik.desktop');
      const left = existsSync(dataDir) ? readdirSync(dataDir).filter((name) => name !== 'webview') : [];
      assert.deepEqual(left.filter((name) => name === '.store-key' || name.startsWith('quit-probe')), [], `left: ${left}`);
    } finally {
      if (session) await session.delete().catch(() => {});
      await driver.stop();
      await keyring.stop();
    }
  });
});

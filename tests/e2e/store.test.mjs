// The sealed store across runs of the whole program that share one data folder while the
// keyring comes and goes: a run with the keyring, then one with no session bus at all, where
// the user signs in through the auth window against the page's fake services, then the
// keyring again, then several switches. No run may hold the user at sign-in, each reads the
// newest record saved, a file that a run cannot open is kept aside rather than overwritten,
// and the copies kept aside do not pile up. Runs under scripts/with-test-env.sh;
// TAVIK_BINARY names the program.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startFakes } from './lib/fakes.mjs';
import { binary, programSkipReason } from './lib/program.mjs';
import { NO_BUS, startKeyring } from './lib/keyring.mjs';
import { scratchDirs } from './lib/scratch.mjs';
import { LABEL, signIn, storedRecord } from './lib/signin.mjs';
import { runProgram, waitFor } from './lib/webdriver.mjs';

const skip = programSkipReason();
const scratch = scratchDirs();
let fakes;

// The page's store commands on `.session`, in the window the session is in.
async function sessionStore(session) {
  await waitFor(async () => await session.executeScript('return !!window.__TAVIK_INTERNALS__;'),
    { what: 'the page' });
  const loaded = await session.invoke('plugin:store|load', { path: '.session' });
  assert.ok(loaded && 'ok' in loaded, JSON.stringify(loaded));
  const rid = loaded.ok;
  return {
    get: (key) => session.invoke('plugin:store|get', { rid, key }),
    set: (key, value) => session.invoke('plugin:store|set', { rid, key, value }),
    save: () => session.invoke('plugin:store|save', { rid }),
  };
}

// One run of the program on `bus` against the fakes; `body` gets the WebDriver session.
function run(home, bus, body) {
  const env = { ...fakes.programEnv(home), DBUS_SESSION_BUS_ADDRESS: bus, NO_AT_BRIDGE: '1' };
  return runProgram({ env, binary }, body);
}

async function withKeyring(keyringData, body) {
  const runtimeDir = join(scratch.freshDir('tavik-e2e-run-'), 'runtime');
  const keyring = await startKeyring({ dataDir: keyringData, runtimeDir });
  try {
    return await body(keyring.address);
  } finally {
    await keyring.stop();
  }
}

describe('the sealed store while the keyring comes and goes', { skip }, () => {
  before(async () => {
    fakes = await startFakes();
  });
  after(async () => {
    await fakes?.stop();
    scratch.removeAll();
  });

  test('signing in without a keyring works, and every run reads the newest record', async () => {
    const home = scratch.freshDir('tavik-e2e-store-');
    const keyringData = scratch.freshDir('tavik-e2e-keyring-');
    const folder = join(home, 'com.tavik.desktop');
    const sessionFile = join(folder, '.session');
    const keyFile = join(folder, '.store-key');
    const keptCopies = () => readdirSync(folder).filter((name) => name.startsWith('.session.unreadable-'));
    const ada = fakes.user('ada@example.test');
    const grace = fakes.user('grace@example.test');

    // Run 1, with the keyring: a session is saved, sealed with the keyring's key.
    const firstRecord = await fakes.storedSession(ada.email);
    await withKeyring(keyringData, (bus) => run(home, bus, async (session) => {
      const store = await sessionStore(session);
      assert.deepEqual(await store.set('userSession', firstRecord), { ok: null });
      assert.deepEqual(await store.save(), { ok: null });
    }));
    const sealedInRun1 = readFileSync(sessionFile);
    assert.ok(!existsSync(keyFile), 'a key file beside a keyring that answered');

    // Run 2, no session bus: the saved session does not open, so the auth window comes; the
    // user signs in and reaches the main window. The file of run 1 is kept aside.
    let signedIn;
    const second = await run(home, NO_BUS, async (session, driver) => {
      await waitFor(async () => (await session.executeScript(LABEL)) === 'auth', { what: 'the auth window' });
      await signIn(driver, session, { email: ada.email, password: ada.password });
      signedIn = await storedRecord(session);
    });
    assert.equal(signedIn?.userId, ada.userId);
    assert.notEqual(signedIn.idToken, firstRecord.idToken);
    assert.match(second, /Secret Service not reachable/);
    assert.match(second, /Store \.session cannot be read: .*Secret Service did not answer/);
    const kept = keptCopies();
    assert.equal(kept.length, 1, `kept copies: ${kept}`);
    assert.deepEqual(readFileSync(join(folder, kept[0])), sealedInRun1);
    assert.match(second, new RegExp(`the file is kept as \\S*${kept[0]}`));

    // Run 3, the keyring again: the record of run 2 is read, so the main window opens at once.
    await withKeyring(keyringData, (bus) => run(home, bus, async (session) => {
      await waitFor(async () => (await session.executeScript(LABEL)) === 'main', { what: 'main as the first window' });
      assert.equal((await storedRecord(session))?.idToken, signedIn.idToken);
      const store = await sessionStore(session);
      assert.deepEqual(await store.set('run', 3), { ok: null });
      assert.deepEqual(await store.save(), { ok: null });
    }));
    assert.deepEqual(keptCopies(), [], 'the copy that the new record replaces is left');
    assert.ok(!existsSync(keyFile), 'the key file of run 2 is left behind');

    // Switches: each run reads what the one before saved where its key is at hand, and saves.
    for (let runNumber = 4; runNumber <= 7; runNumber += 1) {
      const keyring = runNumber % 2 === 1;
      const body = async (session) => {
        const store = await sessionStore(session);
        const expected = keyring ? { ok: [runNumber - 1, true] } : { ok: [null, false] };
        assert.deepEqual(await store.get('run'), expected, `run ${runNumber}`);
        assert.deepEqual(await store.set('userSession', await fakes.storedSession(grace.email)), { ok: null });
        assert.deepEqual(await store.set('run', runNumber), { ok: null });
        assert.deepEqual(await store.save(), { ok: null });
      };
      if (keyring) await withKeyring(keyringData, (bus) => run(home, bus, body));
      else await run(home, NO_BUS, body);
      assert.ok(keptCopies().length <= 3, `run ${runNumber} keeps ${keptCopies()}`);
    }
  });
});

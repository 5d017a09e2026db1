// The sealed store across three runs of the whole program that share one data folder,
// driven through the page's own store commands: the keyring answers, then there is no
// session bus at all, then the keyring answers again. Whatever a run saved must read back
// later, or its save must have been refused; the sealed file is never overwritten by a
// run that cannot open it. Runs under scripts/with-test-env.sh; TAVIK_BINARY names the
// program.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { binary, programSkipReason } from './lib/program.mjs';
import { NO_BUS, startKeyring } from './lib/keyring.mjs';
import { scratchDirs } from './lib/scratch.mjs';
import { runProgram, waitFor } from './lib/webdriver.mjs';

const skip = programSkipReason();
const scratch = scratchDirs();
after(() => scratch.removeAll());

// One run of the program on `bus`; `body` gets the page's store commands on `.session`.
async function run(home, bus, body) {
  const env = { ...process.env, XDG_DATA_HOME: home, DBUS_SESSION_BUS_ADDRESS: bus, NO_AT_BRIDGE: '1' };
  return await runProgram({ env, binary }, async (session) => {
    await waitFor(async () => await session.executeScript('return !!window.__TAVIK_INTERNALS__;'),
      { what: 'the page' });
    const loaded = await session.invoke('plugin:store|load', { path: '.session' });
    assert.ok(loaded && 'ok' in loaded, JSON.stringify(loaded));
    const rid = loaded.ok;
    await body({
      get: (key) => session.invoke('plugin:store|get', { rid, key }),
      set: (key, value) => session.invoke('plugin:store|set', { rid, key, value }),
      save: () => session.invoke('plugin:store|save', { rid }),
    });
  });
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

describe('the sealed store', { skip }, () => {
  test('a keyring that is away for one run loses nothing that was saved', async () => {
    const home = scratch.freshDir('tavik-e2e-store-');
    const keyringData = scratch.freshDir('tavik-e2e-keyring-');
    const sessionFile = join(home, 'com.tavik.desktop', '.session');
    const keyFile = join(home, 'com.tavik.desktop', '.store-key');

    await withKeyring(keyringData, (bus) => run(home, bus, async (store) => {
      assert.deepEqual(await store.set('k', 'v1'), { ok: null });
      assert.deepEqual(await store.save(), { ok: null });
    }));
    const sealedInRun1 = readFileSync(sessionFile);
    assert.ok(!existsSync(keyFile), 'a key file beside a keyring that answered');

    // No session bus: the key file serves, and the file the keyring's key sealed stays.
    const second = await run(home, NO_BUS, async (store) => {
      assert.deepEqual(await store.get('k'), { ok: [null, false] });
      assert.deepEqual(await store.set('k', 'v2'), { ok: null });
      const saved = await store.save();
      assert.ok(typeof saved.error === 'string' && saved.error.includes('Failed to save store .session'),
        JSON.stringify(saved));
    });
    assert.match(second, /Secret Service not reachable/);
    assert.match(second, /Store \.session does not open: .*the file is kept as it is/);
    assert.deepEqual(readFileSync(sessionFile), sealedInRun1);

    // The keyring again: run 1's value reads back, and the next save seals with the
    // keyring's key; the key file that run 2 made seals nothing, so it goes.
    const third = await withKeyring(keyringData, (bus) => run(home, bus, async (store) => {
      assert.deepEqual(await store.get('k'), { ok: ['v1', true] });
      assert.deepEqual(await store.set('k', 'v3'), { ok: null });
      assert.deepEqual(await store.save(), { ok: null });
    }));
    assert.doesNotMatch(third, /Secret Service not reachable|Store \.session/);
    assert.ok(!existsSync(keyFile), 'the key file of run 2 is left behind');
    assert.notDeepEqual(readFileSync(sessionFile), sealedInRun1);
  });
});

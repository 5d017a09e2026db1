// A private session bus with a Secret Service of its own (gnome-keyring), for suites that
// need the keyring to come and go between runs of the program.
//
//   startKeyring({ dataDir, runtimeDir }) -> keyring   a new bus and a keyring daemon whose
//                                                      keyrings live in `dataDir` (reuse the
//                                                      folder to find the same keys again)
//   keyring.address                                   the bus address for DBUS_SESSION_BUS_ADDRESS
//   keyring.stop()                        -> Promise  ends the daemon and the bus
//   NO_BUS                                            an address where no bus listens
//   startStalledKeyring({ dir })          -> keyring   a new bus on which the Secret Service
//                                                      never answers: its start on demand
//                                                      never takes the name, so each call
//                                                      waits (as on an unlock prompt left open)

import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitFor } from './webdriver.mjs';

export const NO_BUS = 'unix:path=/nonexistent/tavik-no-bus';

function started(command, args, options) {
  const child = spawn(command, args, options);
  let output = '';
  child.stdout?.on('data', (d) => (output += d));
  child.stderr?.on('data', (d) => (output += d));
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return {
    child,
    output: () => output,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 3000);
      await exited;
      clearTimeout(timer);
    },
  };
}

function nameHasOwner(address, name) {
  try {
    const reply = execFileSync('dbus-send', [
      `--bus=${address}`, '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
      'org.freedesktop.DBus.NameHasOwner', `string:${name}`,
    ], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return reply.includes('boolean true');
  } catch {
    return false;
  }
}

export async function startKeyring({ dataDir, runtimeDir }) {
  mkdirSync(runtimeDir, { recursive: true, mode: 0o700 });
  const bus = started('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let daemon;
  try {
    const firstLine = () => bus.output().split('\n')[0].trim();
    const address = await waitFor(() => firstLine(), { what: 'the private bus', timeout: 10000 });
    // Its own runtime folder, so it meets no other keyring daemon's control socket.
    daemon = started('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address, XDG_DATA_HOME: dataDir, XDG_RUNTIME_DIR: runtimeDir },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    // An empty password: the daemon creates (or opens) the login keyring with it and
    // unlocks it, so storing a secret needs no prompt.
    daemon.child.stdin.end('\n');
    await waitFor(() => nameHasOwner(address, 'org.freedesktop.secrets'),
      { what: 'the keyring on the bus', timeout: 15000 });
    return {
      address,
      async stop() {
        await daemon.stop();
        await bus.stop();
      },
    };
  } catch (error) {
    await daemon?.stop();
    await bus.stop();
    throw error;
  }
}

// The bus starts the "Secret Service" for the first call to it: a program that only
// listens on the bus without taking the name, so the call waits for the start until the
// bus gives up on it, long after any test; it ends with the bus.
export async function startStalledKeyring({ dir }) {
  const services = join(dir, 'services');
  mkdirSync(services, { recursive: true });
  writeFileSync(join(services, 'org.freedesktop.secrets.service'),
    '[D-BUS Service]\nName=org.freedesktop.secrets\n' +
    `Exec=/bin/sh -c 'exec dbus-monitor --address "$DBUS_STARTER_ADDRESS" >/dev/null'\n`);
  const config = join(dir, 'stalled-bus.conf');
  writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${dir}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${services}</servicedir>
  <limit name="service_start_timeout">120000</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
  const bus = started('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  try {
    // Its complaints (a file limit it cannot raise) share the output with the address.
    const address = await waitFor(() => bus.output().match(/^(unix:\S+)\n/m)?.[1],
      { what: 'the private bus', timeout: 10000 });
    return { address, stop: () => bus.stop() };
  } catch (error) {
    await bus.stop();
    throw error;
  }
}

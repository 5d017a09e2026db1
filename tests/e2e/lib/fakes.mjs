// The page's fake services for end-to-end tests: runs ui/e2e/fakes/start.ts (with the
// page's tsx) and reads the one JSON line it prints. Everything listens on 127.0.0.1.
//
//   startFakes()                       -> fakes
//   fakes.info                         the parsed line: service addresses, certFile,
//                                      userPoolId, userPoolClientId, users, env, ...
//   fakes.env                          the program's environment for these fakes (page
//                                      settings and TAVIK_TEST_TLS_CERT); add it to
//                                      startDriver's env
//   fakes.programEnv(home)             process.env + env + XDG_DATA_HOME=home
//   fakes.user(email?)                 a seeded user (the first by default)
//   fakes.control(service, action, body) -> the answer of POST <service>/__control/<action>;
//                                      service is a key of info ("identity", "mainApi", ...)
//   fakes.storedSession(email?)        -> a complete session record for that user with
//                                      fresh tokens, for tests that start signed in
//   fakes.stop()                       ends the fakes

import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const ui = join(root, 'ui');

function postJson(url, body, ca) {
  const data = Buffer.from(JSON.stringify(body ?? {}));
  return new Promise((resolve, reject) => {
    const req = request(
      url,
      { method: 'POST', ca, headers: { 'Content-Type': 'application/json', 'Content-Length': data.length } },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => (text += chunk));
        res.on('end', () => {
          if (res.statusCode !== 200) reject(new Error(`${url}: ${res.statusCode} ${text}`));
          else resolve(text ? JSON.parse(text) : null);
        });
      },
    );
    req.on('error', reject);
    req.end(data);
  });
}

export async function startFakes({ timeoutMs = 30000 } = {}) {
  const child = spawn(join(ui, 'node_modules', '.bin', 'tsx'), [join(ui, 'e2e', 'fakes', 'start.ts')], {
    cwd: ui,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const lines = createInterface({ input: child.stdout });
  let timer;
  const info = await Promise.race([
    new Promise((resolve) => lines.once('line', (line) => resolve(JSON.parse(line)))),
    exited.then((code) => Promise.reject(new Error(`the fakes ended (${code}): ${errors}`))),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`the fakes did not start: ${errors}`)), timeoutMs);
    }),
  ]).finally(() => clearTimeout(timer));
  const ca = readFileSync(info.certFile, 'utf8');

  const fakes = {
    info,
    env: info.env,
    programEnv: (home) => ({
      ...process.env,
      ...info.env,
      XDG_DATA_HOME: home,
    }),
    user: (email) => (email ? info.users.find((u) => u.email === email) : info.users[0]),
    control(service, action, body) {
      const base = info[service];
      if (typeof base !== 'string') throw new Error(`no fake service ${service}`);
      return postJson(`${base}/__control/${action}`, body, ca);
    },
    async storedSession(email) {
      const user = fakes.user(email);
      const tokens = await fakes.control('identity', 'issue-session', { email: user.email });
      return {
        accessToken: tokens.accessToken,
        expireAt: tokens.expireAt,
        idToken: tokens.idToken,
        refreshToken: tokens.refreshToken,
        username: user.email,
        userId: user.userId,
        workspaceId: user.workspaces[0]?.id,
      };
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        const timeout = new Promise((resolve) => setTimeout(() => resolve('timeout'), 5000));
        if ((await Promise.race([exited, timeout])) === 'timeout') child.kill('SIGKILL');
      }
    },
  };
  return fakes;
}

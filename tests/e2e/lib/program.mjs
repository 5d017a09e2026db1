// What the end-to-end suites take from their environment: the programs they run (ctest
// passes their paths: TAVIK_BINARY the program itself, others test hosts and fakes) and
// whether they can run here at all; and what /proc tells of a running program.
//
//   programPid(home)         -> pid | null   the program's process that runs with
//                                            XDG_DATA_HOME=home
//   threadNames(pid)         -> [name]       the names of the process's threads now

import { readdirSync, readFileSync, readlinkSync, realpathSync } from 'node:fs';

// The path the environment variable `variable` names.
export function programPath(variable = 'TAVIK_BINARY') {
  return process.env[variable];
}

export const binary = programPath();

// Why a suite that runs the programs named by `variables` (by default the program itself)
// cannot run here, or false when it can.
export function programSkipReason(...variables) {
  if (!process.env.TAVIK_TEST_ENV) return 'needs the private display, bus and sound server of scripts/with-test-env.sh';
  const names = variables.length > 0 ? variables : ['TAVIK_BINARY'];
  const missing = names.filter((name) => !programPath(name));
  if (missing.length > 0) return `${missing.join(' or ')} is not set`;
  return false;
}

// WebKitWebDriver starts the program itself: it is found by its data home.
export function programPid(home) {
  const wanted = realpathSync(binary);
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== wanted) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0');
      if (environ.includes(`XDG_DATA_HOME=${home}`)) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

export function threadNames(pid) {
  const names = [];
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      names.push(readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim());
    } catch {
      // ended meanwhile
    }
  }
  return names;
}

// What the end-to-end suites take from their environment: the programs they run (ctest
// passes their paths: TAVIK_BINARY the program itself, others test hosts and fakes) and
// whether they can run here at all.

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

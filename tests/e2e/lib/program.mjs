// What the tests of the real program take from their environment: the program to run
// (ctest passes TAVIK_BINARY) and whether they can run here at all.

export const binary = process.env.TAVIK_BINARY;

// Why the tests of the real program cannot run here, or false when they can.
export function programSkipReason() {
  if (!process.env.TAVIK_TEST_ENV) return 'needs the private display and bus of scripts/with-test-env.sh';
  if (!binary) return 'TAVIK_BINARY is not set';
  return false;
}

#!/usr/bin/env bash
# Installs everything, builds, and runs every test headless: native unit and integration
# tests (ctest), the native unit tests again under AddressSanitizer + UBSan, the page's
# lint, Vitest and Playwright suites, and the end-to-end tests of the real program.
# Starts (and stops) its own Xvfb display, D-Bus session and PulseAudio daemon.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

step() { printf '\n==== %s ====\n' "$*"; }
failures=()
timings=()
started=$(date +%s)
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
run() {
  local name=$1; shift
  step "$name"
  local begun outcome=passed
  begun=$(date +%s)
  if ! "$@"; then failures+=("$name"); outcome=FAILED; fi
  timings+=("$(printf '%-55s %-7s %s' "$name" "$outcome" "$(minutes $(( $(date +%s) - begun )))")")
}

step "install"
./scripts/install-deps.sh || exit 1
(cd ui && npm ci --no-audit --no-fund) || exit 1

# The two trees build side by side: each is held up by a few heavy translation units
# near its end, so together they take little longer than the slower one alone. Both are
# unity builds (presets ci and ci-asan), which compile in about half the time of the
# per-file trees that the presets test and asan keep for day-to-day work.
step "build (ci preset, and unit tests with sanitizers)"
build_started=$(date +%s)
# Compiles go through ccache when it is installed (cmake/compiler_cache.cmake); its cache
# lives outside the clone, so later runs on this machine reuse it.
if command -v ccache >/dev/null 2>&1; then ccache --zero-stats >/dev/null; fi
# The page is built once, by the test tree, and the sanitizer tree embeds that build.
cmake --preset ci >/dev/null &&
  cmake --preset ci-asan -DTAVIK_UI_PREBUILT_DIST="$root/build/ci/dist" >/dev/null || exit 1
cmake --build --preset ci --target tavik_ui_build || exit 1
asan_log=$(mktemp)
cmake --build --preset ci-asan --target tavik_unit_tests >"$asan_log" 2>&1 &
asan_pid=$!
cmake --build --preset ci || { kill "$asan_pid" 2>/dev/null; exit 1; }
if ! wait "$asan_pid"; then
  cat "$asan_log"; rm -f "$asan_log"
  echo "sanitizer build failed"; exit 1
fi
tail -n 1 "$asan_log"; rm -f "$asan_log"
build_seconds=$(( $(date +%s) - build_started ))
printf 'build wall time: %s on %s cores\n' "$(minutes "$build_seconds")" "$(nproc)"
if command -v ccache >/dev/null 2>&1; then
  ccache --print-stats 2>/dev/null | awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses = $2 } END { printf "compiler cache: %d hits, %d misses\n", hits, misses }'
fi

# Unit tests run side by side; the integration tests share one display and one sound
# server, so they run one at a time.
run "native unit tests" ctest --preset ci -L unit -j"$(nproc)"
run "native integration and end-to-end tests" scripts/with-test-env.sh ctest --preset ci -L integration -E '^SecretServiceKey'
# These start a keyring daemon of their own.
run "native keyring tests" env TAVIK_TEST_KEYRING=0 scripts/with-test-env.sh ctest --preset ci -R '^SecretServiceKey'
run "native unit tests (address + undefined sanitizers)" \
  env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset ci-asan -j"$(nproc)"
run "page lint" bash -c 'cd ui && npm run --silent lint'
run "page unit tests (vitest)" bash -c 'cd ui && npm test --silent'
run "page browser tests (playwright)" bash -c 'cd ui && npm run --silent e2e'

step "summary"
printf '%-55s %-7s %s\n' "build" "passed" "$(minutes "$build_seconds")"
printf '%s\n' "${timings[@]}"
printf 'total (install included): %s\n' "$(minutes $(( $(date +%s) - started )))"
if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failures[@]}"
  exit 1
fi
echo "all test suites passed"

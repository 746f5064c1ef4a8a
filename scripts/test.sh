#!/bin/sh
# Builds both targets and runs every test: natively, the settings page in a browser,
# the fuzz targets for a bounded number of inputs each, and the Windows build under Wine.
# Tests that spend most of their time waiting on their programs run beside a build:
# the native and browser tests beside the Windows build, the Wine tests beside the
# fuzz build and its tests. Output of what ran beside is shown once it ends.
# Prints how long each step took at the end, also when a step fails.
set -e
cd "$(dirname "$0")/.."
mkdir -p build
times=build/test-times.txt
: >"$times"
started=$(date +%s)
beside_pid=""
beside_log=""
finish() {
  status=$?
  if [ -n "$beside_pid" ]; then
    wait "$beside_pid" 2>/dev/null || true
    cat "$beside_log"
  fi
  if [ -s "$times" ]; then
    printf '\nTime per step:\n'
    cat "$times"
    printf '  total: %s s\n' "$(($(date +%s) - started))"
  fi
  exit $status
}
trap finish EXIT
step() {
  name=$1
  shift
  t=$(date +%s)
  "$@"
  echo "  $name: $(($(date +%s) - t)) s" >>"$times"
}
# Runs a function in the background, its output kept in build/<log>.log.
beside() {
  beside_log=build/$1.log
  shift
  (
    trap - EXIT
    set -e
    "$@"
  ) >"$beside_log" 2>&1 &
  beside_pid=$!
}
# Waits for what runs beside, shows its output, and stops here if it failed.
join_beside() {
  echo "Waiting for the steps run beside ($beside_log)…"
  wait "$beside_pid" && status=0 || status=$?
  beside_pid=""
  cat "$beside_log"
  if [ "$status" -ne 0 ]; then
    echo "A step run beside failed (above)." >&2
    exit "$status"
  fi
}

native_and_browser_tests() {
  step "native tests" ctest --preset linux
  # The settings page in Debian's chromium, against kalmeo-tool serve.
  step "browser tests" sh -c 'cd tests/browser && npm ci --no-audit --no-fund && npm test'
}
# Each parser of outside bytes under libFuzzer, from the seed corpus. Two compile
# jobs leave room for the Wine tests beside it.
fuzz_build_and_tests() {
  step "fuzz build" sh -c 'cmake --preset fuzz && cmake --build --preset fuzz -j 2'
  step "fuzz tests" ctest --preset fuzz
}

step dependencies sh scripts/deps.sh
step "native build" sh -c 'cmake --preset linux && cmake --build --preset linux'
beside test-native-browser native_and_browser_tests
step "windows build" sh -c 'cmake --preset windows && cmake --build --preset windows'
join_beside
beside test-fuzz fuzz_build_and_tests
step "windows tests" ctest --preset windows
join_beside

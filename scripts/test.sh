#!/bin/sh
# Builds both targets and runs every test: natively, the settings page in a browser,
# the fuzz targets for a bounded number of inputs each, then the Windows build under Wine.
# The native and browser tests spend most of their time waiting on their programs,
# so they run beside the fuzz and Windows builds; their output is shown once they end.
# Prints how long each step took at the end, also when a step fails.
set -e
cd "$(dirname "$0")/.."
mkdir -p build
times=build/test-times.txt
beside_log=build/test-beside.log
: >"$times"
started=$(date +%s)
beside=""
finish() {
  status=$?
  if [ -n "$beside" ]; then
    wait "$beside" 2>/dev/null || true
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
step dependencies sh scripts/deps.sh
step "native build" sh -c 'cmake --preset linux && cmake --build --preset linux'
(
  trap - EXIT
  set -e
  step "native tests" ctest --preset linux
  # The settings page in Debian's chromium, against kalmeo-tool serve.
  step "browser tests" sh -c 'cd tests/browser && npm ci --no-audit --no-fund && npm test'
) >"$beside_log" 2>&1 &
beside=$!
# Each parser of outside bytes under libFuzzer, from the seed corpus.
step "fuzz build" sh -c 'cmake --preset fuzz && cmake --build --preset fuzz'
step "fuzz tests" ctest --preset fuzz
step "windows build" sh -c 'cmake --preset windows && cmake --build --preset windows'
echo "Waiting for the native and browser tests…"
wait "$beside" && status=0 || status=$?
beside=""
cat "$beside_log"
if [ "$status" -ne 0 ]; then
  echo "The native or browser tests failed (above)." >&2
  exit "$status"
fi
step "windows tests" ctest --preset windows

#!/bin/sh
# Builds both targets and runs every test: natively, the settings page in a browser,
# the fuzz targets for a bounded number of inputs each, then the Windows build under Wine.
# Prints how long each step took at the end, also when a step fails.
set -e
cd "$(dirname "$0")/.."
times=""
started=$(date +%s)
report() {
  [ -n "$times" ] || return 0
  printf '\nTime per step:\n%s  total: %s s\n' "$times" "$(($(date +%s) - started))"
}
trap report EXIT
step() {
  name=$1
  shift
  t=$(date +%s)
  "$@"
  times="$times  $name: $(($(date +%s) - t)) s
"
}
step dependencies sh scripts/deps.sh
step "native build" sh -c 'cmake --preset linux && cmake --build --preset linux'
step "native tests" ctest --preset linux
# The settings page in Debian's chromium, against kalmeo-tool serve.
step "browser tests" sh -c 'cd tests/browser && npm ci --no-audit --no-fund && npm test'
# Each parser of outside bytes under libFuzzer, from the seed corpus.
step "fuzz build" sh -c 'cmake --preset fuzz && cmake --build --preset fuzz'
step "fuzz tests" ctest --preset fuzz
step "windows build" sh -c 'cmake --preset windows && cmake --build --preset windows'
step "windows tests" ctest --preset windows

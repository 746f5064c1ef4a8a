#!/bin/sh
# Builds both targets and runs every test: natively, the settings page in a browser,
# the fuzz targets for a bounded number of inputs each, then the Windows build under Wine.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake --preset linux
cmake --build --preset linux
ctest --preset linux
# The settings page in Debian's chromium, against kalmeo-tool serve.
(cd tests/browser && npm ci --no-audit --no-fund && npm test)
# Each parser of outside bytes under libFuzzer, from the seed corpus.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
cmake --preset windows
cmake --build --preset windows
ctest --preset windows

#!/bin/sh
# Builds both targets and runs every test: natively, the settings page in a browser,
# then the Windows build under Wine.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake --preset linux
cmake --build --preset linux
ctest --preset linux
# The settings page in Debian's chromium, against kalmeo-tool serve.
(cd tests/browser && npm ci --no-audit --no-fund && npm test)
cmake --preset windows
cmake --build --preset windows
ctest --preset windows

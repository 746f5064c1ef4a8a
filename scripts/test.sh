#!/bin/sh
# Builds both targets and runs every test: natively, then the Windows build under Wine.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake --preset linux
cmake --build --preset linux
ctest --preset linux
cmake --preset windows
cmake --build --preset windows
ctest --preset windows

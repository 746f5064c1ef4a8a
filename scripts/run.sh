#!/bin/sh
# Builds and starts kalmeo-tool: the configuration from the data directory, the
# status line and the next simulated breaks. Extra arguments go to the tool.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target kalmeo-tool
exec ./build/linux/kalmeo-tool "$@"

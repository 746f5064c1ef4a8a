#!/bin/sh
# Runs a command with a Wine prefix made for it alone, removed afterwards, so
# that what it installs in the user's profile and registry touches nothing else.
set -e
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kalmeo-prefix-XXXXXX")
export WINEPREFIX="$prefix"
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$prefix" "$prefix.lock"
}
trap cleanup EXIT
"$@"

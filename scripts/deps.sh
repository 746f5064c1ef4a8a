#!/bin/sh
# Installs, from Debian's packages, everything both targets and their tests need.
# Safe to run again: apt-get skips what is already there.
set -e
packages="
  cmake ninja-build ccache g++ pkg-config
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 xvfb xauth imagemagick
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libstb-dev libboost-dev libcurl4-openssl-dev libwebp-dev
  clang libclang-rt-dev curl
  fonts-dejavu-core
  chromium
"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# The settings page's browser tests run on Node.js; a node that came from
# elsewhere (with its own npm) is kept rather than replaced.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing="$missing nodejs npm"
fi
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

#!/bin/sh
# Runs a Windows test executable under Wine, in a prefix kept inside the build tree
# unless WINEPREFIX names another. The prefix is prepared once; a lock keeps
# parallel tests from racing on it. Without an executable, only prepares WINEPREFIX.
set -e
exe="${1:-}"
if [ $# -gt 0 ]; then shift; fi
if [ -z "$WINEPREFIX" ]; then
  build_dir="${KALMEO_WINE_BUILD_DIR:-$(cd "$(dirname "$exe")" && pwd)}"
  export WINEPREFIX="$build_dir/wineprefix"
fi
export WINEDEBUG=-all
# No host browser is started from a test: the panel may fall back to the default browser.
export WINEDLLOVERRIDES="mscoree,mshtml=;winebrowser.exe=d"
if [ ! -f "$WINEPREFIX/.kalmeo-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.kalmeo-ready" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
      touch "$WINEPREFIX/.kalmeo-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
[ -n "$exe" ] || exit 0
if [ -n "$KALMEO_WINE_FRESH" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  status=0
  wine "$exe" "$@" || status=$?
  wineserver -k 2>/dev/null || true
  exit $status
fi
exec wine "$exe" "$@"

#!/bin/sh
# Runs a command on a fresh virtual display with two monitors side by side
# (1280x800 and 1024x768, joined by Xinerama; without RandR, so that Wine
# reads the monitors from Xinerama), then removes the display. With
# KALMEO_ONE_MONITOR set, one 1280x800 monitor. Xvfb picks a free display
# itself and writes its number once it accepts clients, so runs side by side
# never share one.
set -e
ready=$(mktemp "${TMPDIR:-/tmp}/kalmeo-xvfb-XXXXXX")
said=$(mktemp "${TMPDIR:-/tmp}/kalmeo-xvfb-log-XXXXXX")
if [ -n "$KALMEO_ONE_MONITOR" ]; then
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$ready" >"$said" 2>&1 &
else
  Xvfb -displayfd 3 -screen 0 1280x800x24 -screen 1 1024x768x24 +xinerama -extension RANDR -nolisten tcp 3>"$ready" >"$said" 2>&1 &
fi
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true; rm -f "$ready" "$said"' EXIT
# What Xvfb said, for a failure to start.
failed() {
  echo "xvfb-run.sh: $1" >&2
  tail -n 20 "$said" >&2
  exit 1
}
waited=0
until grep -q '^[0-9]' "$ready" 2>/dev/null; do
  kill -0 "$xvfb" 2>/dev/null || failed "Xvfb did not start"
  waited=$((waited + 1))
  [ "$waited" -le 600 ] || failed "Xvfb gave no display within 60 s"
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$ready")"
# Wine processes left from another display must not serve this one.
export KALMEO_WINE_FRESH=1
"$@"

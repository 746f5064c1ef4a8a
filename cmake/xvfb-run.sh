#!/bin/sh
# Runs a command on a fresh virtual display with two monitors side by side
# (1280x800 and 1024x768, joined by Xinerama; without RandR, so that Wine
# reads the monitors from Xinerama), then removes the display. With
# KALMEO_ONE_MONITOR set, one 1280x800 monitor.
set -e
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
if [ -n "$KALMEO_ONE_MONITOR" ]; then
  Xvfb ":${display}" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
else
  Xvfb ":${display}" -screen 0 1280x800x24 -screen 1 1024x768x24 +xinerama -extension RANDR -nolisten tcp >/dev/null 2>&1 &
fi
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for i in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done
export DISPLAY=":${display}"
# Wine processes left from another display must not serve this one.
export KALMEO_WINE_FRESH=1
"$@"

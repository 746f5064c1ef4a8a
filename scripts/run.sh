#!/bin/sh
# Builds kalmeo.exe and starts it under Wine with the demonstration option: a
# 12-second break comes 3 seconds after start. It runs in a Wine prefix made
# fresh for this run, so it shows what a new user sees: no settings, no data.
# With a display (DISPLAY set) the program then stays in the tray until
# "Quitter". Without one it runs on a virtual display for 20 seconds and saves
# screenshots of the break.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target kalmeo
exe="$PWD/build/windows/kalmeo.exe"
if [ -n "$DISPLAY" ]; then
  exec sh cmake/wine-own-prefix.sh sh cmake/wine-run.sh "$exe" -test "$@"
fi
shots="$PWD/build/windows/apercu"
mkdir -p "$shots"
export KALMEO_ONE_MONITOR=1
sh cmake/wine-own-prefix.sh sh cmake/xvfb-run.sh sh -c '
  sh cmake/wine-run.sh
  sh cmake/wine-run.sh "$0" -test &
  sleep 10; import -window root "$1/pause-1.png"
  sleep 4;  import -window root "$1/pause-2.png"
  sleep 6
  wineserver -k 2>/dev/null || true
  wait
' "$exe" "$shots"
echo "Captures de la pause de démonstration : $shots/pause-1.png, $shots/pause-2.png"

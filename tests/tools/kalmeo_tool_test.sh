#!/bin/sh
# kalmeo-tool from outside: asking for help writes nothing, and "serve --dossier D"
# reads everything, the update state included, from D.
# Usage: kalmeo_tool_test.sh path/to/kalmeo-tool
set -u
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; rm -rf "$scratch"' EXIT
server=""
failures=0
fail() { echo "ÉCHEC : $*"; failures=$((failures + 1)); }

# Help for the tool and for each command, with the user's folder pointing at scratch.
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
for args in "--aide" "etat --aide" "quiz --aide" "quiz --dossier $scratch/d --aide" "icones --aide" \
            "content --aide" "serve --aide" "render --aide" "--dossier $scratch/d --aide"; do
  # shellcheck disable=SC2086
  out=$(cd "$scratch" && timeout 20 "$tool" $args 2>&1)
  code=$?
  [ "$code" -eq 0 ] || fail "kalmeo-tool $args : code $code"
  [ -n "$out" ] || fail "kalmeo-tool $args : rien d'affiché"
  left=$(ls -A "$scratch")
  [ -z "$left" ] || fail "kalmeo-tool $args a écrit : $left"
  rm -rf "${scratch:?}"/* "$scratch"/.[!.]* 2>/dev/null
done

# The update state comes from the served folder.
mkdir -p "$scratch/d"
printf '{"verifie":"2026-01-01T00:00:00Z","derniere_version":"99.0.0","annoncee":""}' > "$scratch/d/mise-a-jour.json"
"$tool" serve --dossier "$scratch/d" > "$scratch/serve.txt" 2>&1 &
server=$!
url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's/^Réglages : //p' "$scratch/serve.txt")
  [ -n "$url" ] && break
  sleep 0.1
done
if [ -z "$url" ]; then
  fail "serve n'a pas donné son adresse : $(cat "$scratch/serve.txt")"
else
  state=$(curl -s --max-time 10 "${url}api/state")
  case "$state" in
    *'"mise_a_jour"'*'"99.0.0"'*) ;;
    *) fail "l'état ne reprend pas la mise à jour du dossier : $state" ;;
  esac
fi
[ "$failures" -eq 0 ] && echo "kalmeo-tool : tout va bien"
[ "$failures" -eq 0 ]

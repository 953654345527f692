#!/usr/bin/env bash
# Prints the time a user waits from a fresh clone to the program's first window: it clones REF
# of REPO into a temporary folder and runs `bash scripts/run.sh` there, in a private session,
# until the "settings" window is shown (mapped), then ends the program. With the Debian packages
# already installed, this is set-up (its checks and the npm packages), configure, build and start.
# The phases are printed too, taken from the lines run.sh writes.
#
#   bench/fresh_clone_run.sh [REPO [REF]]     (default: this checkout, HEAD)
#
# run.sh builds with one job per processor; `taskset -c 0-15 bench/fresh_clone_run.sh` holds it
# to 16.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
REPO=${1:-$ROOT}
REF=${2:-HEAD}

if [ -z "${SV_SESSION_DIR:-}" ]; then
  exec "$ROOT/scripts/with-session.sh" "$0" "$REPO" "$REF" 2> >(grep -v dbus-daemon >&2)
fi

now_ms() { date +%s%3N; }

settings_shown() {
  local id
  for id in $(xdotool search --all --pid "$1" 2>/dev/null); do
    if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '"settings"' &&
      xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      return 0
    fi
  done
  return 1
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sv-fresh-clone.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
start=$(now_ms)
git clone -q --no-checkout "$REPO" "$WORK/sottovox"
git -C "$WORK/sottovox" checkout -q "$(git -C "$REPO" rev-parse "$REF")"
cloned=$(now_ms)

cd "$WORK/sottovox"
# run.sh ends by exec'ing the program: the process started here becomes the program.
bash -x scripts/run.sh >"$WORK/run.log" 2>&1 &
pid=$!
configure= built=
until settings_shown "$pid"; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "run.sh ended before a window was shown:" >&2
    tail -n 40 "$WORK/run.log" >&2
    exit 1
  fi
  [ -n "$configure" ] || ! grep -q '^+ cmake -S' "$WORK/run.log" || configure=$(now_ms)
  [ -n "$built" ] || ! grep -q '^+ exec ' "$WORK/run.log" || built=$(now_ms)
  sleep 0.05
done
shown=$(now_ms)
kill "$pid"
wait "$pid" 2>/dev/null || true

echo "fresh clone of $(git -C "$REPO" rev-parse --short "$REF") to \"settings\" shown: $((shown - start)) ms"
echo "  clone: $((cloned - start)) ms"
echo "  set-up (package checks, npm packages): $((${configure:-$shown} - cloned)) ms"
echo "  configure and build: $((${built:-$shown} - ${configure:-$shown})) ms"
echo "  program start to \"settings\" shown: $((shown - ${built:-$shown})) ms"
echo "  build targets: $(grep -c '^\[[0-9]*/[0-9]*\]' "$WORK/run.log" || true) build steps"

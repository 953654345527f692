#!/usr/bin/env bash
# Prints start-up and idle figures of the program (default: the test build), in a private session:
#   - time from launch to the "settings" window being shown (mapped);
#   - memory (PSS) of the program with all its web-engine processes, at idle;
#   - CPU time used by all of them over 10 idle seconds.
#
#   bench/startup.sh [PROGRAM]      (runs itself inside scripts/with-session.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BIN=${1:-$ROOT/build-test/sottovox}
RUNS=${RUNS:-5}

if [ -z "${SV_SESSION_DIR:-}" ]; then
  exec "$ROOT/scripts/with-session.sh" "$0" "$BIN"
fi
[ -x "$BIN" ] || { echo "no program at $BIN (build it first)" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

now_ms() { date +%s%3N; }

# The program's process and every process below it (the web engine's).
tree_pids() {
  local pids=("$1") i=0
  while [ $i -lt ${#pids[@]} ]; do
    for c in $(pgrep -P "${pids[$i]}" 2>/dev/null); do pids+=("$c"); done
    i=$((i + 1))
  done
  echo "${pids[@]}"
}

pss_kib() {
  local total=0 v
  for p in $(tree_pids "$1"); do
    v=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${v:-0}))
  done
  echo "$total"
}

cpu_ticks() {
  local total=0 v
  for p in $(tree_pids "$1"); do
    v=$(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)
    total=$((total + ${v:-0}))
  done
  echo "$total"
}

settings_shown() {
  local id
  for id in $(xdotool search --all --pid "$1" 2>/dev/null); do
    if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '"settings"' &&
      xwininfo -id "$id" | grep -q IsViewable; then
      return 0
    fi
  done
  return 1
}

times=()
for run in $(seq 1 "$RUNS"); do
  start=$(now_ms)
  "$BIN" >/dev/null 2>&1 &
  pid=$!
  until settings_shown "$pid"; do sleep 0.01; done
  times+=($(($(now_ms) - start)))
  if [ "$run" -lt "$RUNS" ]; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    sleep 0.5
  fi
done

sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "launch to \"settings\" shown: median $(echo "$sorted" | sed -n "$(((RUNS + 1) / 2))p") ms" \
  "(min $(echo "$sorted" | head -1), max $(echo "$sorted" | tail -1), $RUNS runs)"

sleep 10  # let the pages settle
hz=$(getconf CLK_TCK)
echo "memory at idle (PSS, program and web-engine processes): $(($(pss_kib "$pid") / 1024)) MiB" \
  "in $(tree_pids "$pid" | wc -w) processes"
before=$(cpu_ticks "$pid")
sleep 10
after=$(cpu_ticks "$pid")
echo "CPU over 10 idle seconds: $(( (after - before) * 1000 / hz )) ms" \
  "($(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN {printf "%.1f", t / hz / 10 * 100}')% of one core)"

kill -9 "$pid"
wait "$pid" 2>/dev/null || true

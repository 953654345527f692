#!/usr/bin/env bash
# Prints the time from an X key press (XTest) to the page's receipt of "hotkey-pressed" in the
# real program: median and 95th percentile over 50 presses of F8, per page. Runs the program
# in a private desktop session (scripts/with-session.sh) with the DevTools port open.
#
#   bench/hotkey_page_latency.sh [PROGRAM]      (default: build/sottovox)
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build/sottovox}")
PORT=${SV_BENCH_DEVTOOLS_PORT:-9361}
export PROGRAM PORT
exec scripts/with-session.sh bash -c '
  export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$PORT
  "$PROGRAM" >"$SV_SESSION_DIR/program.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  for _ in $(seq 1 100); do
    curl -s "http://127.0.0.1:$PORT/json" | grep -q webSocketDebuggerUrl && break
    sleep 0.2
  done
  sleep 3  # the pages connect their bridges
  node bench/hotkey_page_latency.mjs "$PORT" bench/xtest_presses.py
' 2> >(grep -v dbus-daemon >&2)

#!/usr/bin/env bash
# Prints the CPU time the program (with all its web-engine processes) uses while the settings
# window sits idle on the Recording page, whose chosen style preview animates, beside the floor:
# the same window shown and focused on a page without animation, measured in the same run.
#
#   bench/settings_idle_cpu.sh [PROGRAM]      (default: build-test/sottovox)
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build-test/sottovox}")
PORT=${SV_BENCH_DEVTOOLS_PORT:-9362}
export PROGRAM PORT
exec scripts/with-session.sh bash -c '
  export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$PORT
  config="$XDG_CONFIG_HOME/com.kelvara.sottovox"
  mkdir -p "$config"
  echo "{\"has-completed-onboarding\": {\"value\": true}}" >"$config/settings.json"
  "$PROGRAM" >"$SV_SESSION_DIR/program.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  for _ in $(seq 1 100); do
    curl -s "http://127.0.0.1:$PORT/json" | grep -q webSocketDebuggerUrl && break
    sleep 0.2
  done
  sleep 3  # the pages connect their bridges
  node bench/settings_idle_cpu.mjs "$PORT" "$pid"
' 2> >(grep -v dbus-daemon >&2)

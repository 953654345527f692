#!/usr/bin/env bash
# Starts the program in a private desktop session (scripts/with-session.sh) with its DevTools
# port open, waits until its pages are served and have connected their bridges, then runs a
# shell command beside it; the program ends with the command. The command sees PORT,
# PROGRAM_PID and the session's variables. With SV_BENCH_SETTINGS set, that JSON text is the
# program's settings.json at start.
#
#   bench/program_in_session.sh PROGRAM PORT COMMAND
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "$1")
PORT=$2
COMMAND=$3
export PROGRAM PORT COMMAND SV_BENCH_SETTINGS="${SV_BENCH_SETTINGS:-}"
exec scripts/with-session.sh bash -c '
  export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$PORT
  if [ -n "$SV_BENCH_SETTINGS" ]; then
    config="$XDG_CONFIG_HOME/com.kelvara.sottovox"
    mkdir -p "$config"
    printf "%s\n" "$SV_BENCH_SETTINGS" >"$config/settings.json"
  fi
  "$PROGRAM" >"$SV_SESSION_DIR/program.log" 2>&1 &
  PROGRAM_PID=$!
  export PROGRAM_PID
  trap "kill $PROGRAM_PID 2>/dev/null" EXIT
  for _ in $(seq 1 100); do
    curl -s "http://127.0.0.1:$PORT/json" | grep -q webSocketDebuggerUrl && break
    sleep 0.2
  done
  sleep 3  # the pages connect their bridges
  bash -c "$COMMAND"
' 2> >(grep -v dbus-daemon >&2)

#!/usr/bin/env bash
# Runs a Windows program under Wine inside a private session (scripts/with-session.sh): a new
# Wine prefix in the session's temporary folder, made and settled before the program starts,
# and its Wine server ended with it. Answers the program's exit code.
#
#   scripts/with-session.sh tests/win32/run-under-wine.sh PROGRAM.exe [ARGS...]
set -uo pipefail

: "${SV_SESSION_DIR:?run inside scripts/with-session.sh}"
export WINEPREFIX="$SV_SESSION_DIR/wine"
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no menu entries in the session's home.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="

stop() { wineserver --kill >/dev/null 2>&1 || true; }
trap stop EXIT

if ! timeout 180 wineboot --init >"$SV_SESSION_DIR/wineboot.log" 2>&1; then
  echo "run-under-wine: the Wine prefix could not be made:" >&2
  cat "$SV_SESSION_DIR/wineboot.log" >&2
  exit 1
fi
# The prefix is ready only once wineboot's server has finished with it.
if ! timeout 120 wineserver --wait; then
  echo "run-under-wine: the Wine server did not settle after making the prefix" >&2
  exit 1
fi

timeout "${SV_WINE_TIMEOUT:-600}" wine "$@"

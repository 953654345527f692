#!/usr/bin/env bash
# Runs a bench's node script in a private desktop session against a test build of the program
# (-DSOTTOVOX_TEST_BUILD=ON): the script gets the program (SOTTOVOX_BIN), the build's
# test_window tool, and the origin the build sends its provider requests to, where the script's
# mock provider must listen (SV_TEST_SERVICE_ORIGIN, read from the build's CMakeCache.txt).
#
#   bench/test_build_session.sh PROGRAM SCRIPT.mjs
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "$1")
BUILD=$(dirname "$PROGRAM")
export SOTTOVOX_BIN="$PROGRAM"
export SV_TEST_WINDOW_TOOL="${SV_TEST_WINDOW_TOOL:-$BUILD/tests/test_window}"
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${SV_TEST_SERVICE_ORIGIN:-}" ] && [ -f "$BUILD/CMakeCache.txt" ]; then
  SV_TEST_SERVICE_ORIGIN=$(sed -n 's/^SV_TEST_SERVICE_ORIGIN:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
  export SV_TEST_SERVICE_ORIGIN
fi
exec scripts/with-session.sh node "$2" 2> >(grep -v dbus-daemon >&2)

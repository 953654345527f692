#!/usr/bin/env bash
# Prints the program's own time in a dictation, in the real program (test build) in a private
# desktop session: from the key release to the `type_text` call, less the pipeline's fixed waits
# (200 ms + 300 ms) and the time spent waiting for the mock AI services; and from the key press to
# the overlay window mapped on screen. Median and 95th percentile over 20 dictations.
#
#   bench/dictation_latency.sh [PROGRAM]      (default: build-e2e/sottovox, a -DSOTTOVOX_TEST_BUILD=ON build)
#
# The build's test_window tool is taken from PROGRAM's build folder (tests/test_window).
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build-e2e/sottovox}")
export SOTTOVOX_BIN="$PROGRAM"
export SV_TEST_WINDOW_TOOL="${SV_TEST_WINDOW_TOOL:-$(dirname "$PROGRAM")/tests/test_window}"
export QTWEBENGINE_DISABLE_SANDBOX=1
exec scripts/with-session.sh node bench/dictation_latency.mjs 2> >(grep -v dbus-daemon >&2)

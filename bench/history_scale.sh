#!/usr/bin/env bash
# Prints how a dictation (key release -> type_text call, and -> text arrived in a test window), a
# single setting change (set + save; round trip and the program's main-thread CPU time) and the
# program's start scale with 0, 1,000, 10,000 and 100,000 stored history entries, each beside the
# same measure with an empty history in the same run (the floor), with difference and ratio.
#
#   bench/history_scale.sh [PROGRAM]      (default: build-test/sottovox, a -DSOTTOVOX_TEST_BUILD=ON build)
#
# SV_BENCH_SIZES, SV_BENCH_ROUNDS, SV_BENCH_DICTATIONS and SV_BENCH_CHANGES change the sizes and
# the counts; SV_BENCH_PROFILE=FOLDER also profiles the dictations (perf for the program's threads,
# the engine's sampler for the overlay page) and prints the top functions. The build's test_window
# tool is taken from PROGRAM's build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build-test/sottovox}")
export SOTTOVOX_BIN="$PROGRAM"
export SV_TEST_WINDOW_TOOL="${SV_TEST_WINDOW_TOOL:-$(dirname "$PROGRAM")/tests/test_window}"
export QTWEBENGINE_DISABLE_SANDBOX=1
# The mock provider listens where the build sends its requests.
if [ -z "${SV_TEST_SERVICE_ORIGIN:-}" ] && [ -f "$(dirname "$PROGRAM")/CMakeCache.txt" ]; then
  SV_TEST_SERVICE_ORIGIN=$(sed -n 's/^SV_TEST_SERVICE_ORIGIN:[A-Z]*=//p' "$(dirname "$PROGRAM")/CMakeCache.txt")
  export SV_TEST_SERVICE_ORIGIN
fi
exec scripts/with-session.sh node bench/history_scale.mjs 2> >(grep -v dbus-daemon >&2)

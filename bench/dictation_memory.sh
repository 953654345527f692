#!/usr/bin/env bash
# Prints the memory that dictations leave behind: the PSS of the program's own process, of the
# overlay page's renderer and of all its processes after the first of N held dictations, along the
# way, after the last, after an idle wait and after a forced garbage collection in the page, with
# the growth per dictation; beside the engine floor (bench/floor) running as many bare media cycles
# (microphone, audio context with analyser, two recorders, made and released as the program does)
# in its page, in the same session. The page's JS heap, DOM counters and live media objects are
# printed with each figure.
#
#   bench/dictation_memory.sh [PROGRAM]      (default: build-test/sottovox, a -DSOTTOVOX_TEST_BUILD=ON build)
#   SV_BENCH_DICTATIONS=100 SV_BENCH_EVERY=20 SV_BENCH_IDLE_S=40 SV_BENCH_HOLD_MS=1000 SV_BENCH_GAP_MS=1300
#
# The build's test_window tool and mock origin are taken from PROGRAM's build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build-test/sottovox}")
FLOOR_BUILD="$(dirname "$PROGRAM")/bench-floor"
cmake -S bench/floor -B "$FLOOR_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$FLOOR_BUILD" >/dev/null
export SV_FLOOR_BIN="$FLOOR_BUILD/floor"
exec bench/test_build_session.sh "$PROGRAM" bench/dictation_memory.mjs

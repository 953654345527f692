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
exec bench/test_build_session.sh "${1:-build-test/sottovox}" bench/history_scale.mjs

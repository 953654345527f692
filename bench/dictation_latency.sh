#!/usr/bin/env bash
# Prints the program's own time in a dictation, in the real program (test build) in a private
# desktop session: from the key release to the `type_text` call, less the pipeline's fixed waits
# (200 ms + 300 ms) and the time spent waiting for the mock AI services; and from the key press to
# the overlay window mapped on screen. Median and 95th percentile over 20 dictations.
#
#   bench/dictation_latency.sh [PROGRAM]      (default: build-e2e/sottovox, a -DSOTTOVOX_TEST_BUILD=ON build)
#
# The build's test_window tool and mock origin are taken from PROGRAM's build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bench/test_build_session.sh "${1:-build-e2e/sottovox}" bench/dictation_latency.mjs

#!/usr/bin/env bash
# Prints the typing speed of the X11 keyboard simulator in characters per second, for ASCII
# text and for text the keyboard layout lacks (typed through spare keys), and the time of a
# whole type_text call that pastes 1,000 characters, with the program's fixed sleeps.
#
#   bench/insertion_speed.sh [BUILD_DIR]     (default: build)
#
# Runs in a private desktop session (scripts/with-session.sh); a test window receives the text.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target x11_tests >/dev/null
exec scripts/with-session.sh "$BUILD/tests/x11_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='InsertionBench.*' | grep -E '^(typing|type_text)|FAILED'

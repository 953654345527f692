#!/usr/bin/env bash
# Prints the time from an X key press (XTest) to the moment the shortcut's event is sent to
# the pages, and from the key's release to "hotkey-released": median and 95th percentile over
# 50 presses, through the real X11 hotkey service and shortcut mapping.
#
#   bench/hotkey_latency.sh [BUILD_DIR]     (default: build)
#
# Runs in a private desktop session (scripts/with-session.sh). The page side (the web view's
# event delivery) is not part of this figure.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target x11_tests >/dev/null
exec scripts/with-session.sh "$BUILD/tests/x11_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='HotkeyLatencyBench.*' | grep -E 'median|FAILED'

#!/usr/bin/env bash
# Prints the time from an X key press (XTest) to the page's receipt of "hotkey-pressed" in the
# real program: median and 95th percentile over 50 presses of F8, per page. Runs the program
# in a private desktop session with the DevTools port open (bench/program_in_session.sh).
#
#   bench/hotkey_page_latency.sh [PROGRAM]      (default: build/sottovox)
set -euo pipefail
cd "$(dirname "$0")/.."
exec bench/program_in_session.sh "${1:-build/sottovox}" "${SV_BENCH_DEVTOOLS_PORT:-9361}" \
  'node bench/hotkey_page_latency.mjs "$PORT" bench/xtest_presses.py'

#!/usr/bin/env bash
# Prints the CPU time the program (with all its web-engine processes) uses while the settings
# window sits idle on the Recording page, whose chosen style preview animates, beside the floor:
# the same window shown and focused on a page without animation, measured in the same run.
#
#   bench/settings_idle_cpu.sh [PROGRAM]      (default: build-test/sottovox)
set -euo pipefail
cd "$(dirname "$0")/.."
export SV_BENCH_SETTINGS='{"has-completed-onboarding": {"value": true}}'
exec bench/program_in_session.sh "${1:-build-test/sottovox}" "${SV_BENCH_DEVTOOLS_PORT:-9362}" \
  'node bench/settings_idle_cpu.mjs "$PORT" "$PROGRAM_PID"'

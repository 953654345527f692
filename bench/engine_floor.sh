#!/usr/bin/env bash
# Prints the program's start, memory and CPU figures beside the engine floor (bench/floor: a
# minimal Qt WebEngine program), measured in alternating runs in one private desktop session:
#   - launch -> all three pages loaded (their load events);
#   - memory (PSS and USS of all processes) at idle;
#   - CPU over 30 s of a hands-free recording with the fake microphone, beside the floor's
#     translucent 440x560 window redrawing its 80x40 canvas every animation frame;
#   - CPU of the settings window shown idle on the Recording page, beside the floor after its start.
# Medians over RUNS runs (default 3); the floor runs on the rendering path the program chose.
#
#   bench/engine_floor.sh [PROGRAM]      (default: build-test/sottovox, a -DSOTTOVOX_TEST_BUILD=ON build)
#   RUNS=5 RECORD_SECONDS=30 SOTTOVOX_RENDERING=opengl bench/engine_floor.sh
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build-test/sottovox}")
FLOOR_BUILD="$(dirname "$PROGRAM")/bench-floor"
cmake -S bench/floor -B "$FLOOR_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$FLOOR_BUILD" >/dev/null
export SOTTOVOX_BIN="$PROGRAM" SV_FLOOR_BIN="$FLOOR_BUILD/floor" QTWEBENGINE_DISABLE_SANDBOX=1
echo "machine: $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/with-session.sh node bench/engine_floor.mjs 2> >(grep -v dbus-daemon >&2)
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# The Windows tier: cross-builds the program code, the Windows platform layer and its tests
# with mingw-w64 (into build-win32/, see docs/windows.md), then runs the tests under Wine in a
# private session with a Wine prefix of its own. Extra arguments go to the test program
# (for example --gtest_filter=Win32Credentials.*).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${SOTTOVOX_WIN32_BUILD_DIR:-$ROOT/build-win32}

cmake -S "$ROOT" -B "$BUILD" -G Ninja --toolchain "$ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"${SV_JOBS:-12}"
TESTS="$BUILD/tests/win32/win32_tests.exe"
RUN="$ROOT/tests/win32/run-under-wine.sh"

"$ROOT/scripts/with-session.sh" "$RUN" "$TESTS" "$@"
# A second pass with a German keyboard layout on the display, which Wine takes over when it
# starts: shortcut keys by position, and typing and pasting that do not depend on the layout.
if [ $# -eq 0 ]; then
  echo "test-windows: again with a German keyboard layout"
  "$ROOT/scripts/with-session.sh" bash -c 'setxkbmap de && exec "$@"' second-layout "$RUN" "$TESTS" \
    --gtest_filter='Win32HotkeysTest.*:Texts/Win32Typed.*:Win32TypeText.PastedText*'
fi

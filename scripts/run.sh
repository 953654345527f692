#!/usr/bin/env bash
# Sets up, builds and runs Sottovox on this X11 desktop: only what the program needs is
# installed and built (scripts/test.sh adds the tests).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${SOTTOVOX_BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOTTOVOX_TEST_BUILD=OFF \
  -DSOTTOVOX_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target sottovox -j"$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
  echo "Sottovox needs an X11 desktop: DISPLAY is not set." >&2
  exit 1
fi
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  echo "warning: running as root, where Qt WebEngine cannot sandbox its pages;" \
       "QTWEBENGINE_DISABLE_SANDBOX=1 is set for this run. Run as a normal user to keep the sandbox." >&2
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$BUILD/sottovox" "$@"

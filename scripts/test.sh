#!/usr/bin/env bash
# Sets up, builds (test build, in build-test/) and runs every test: the program code against the
# fakes, the X11 and Secret Service layers in a private session, the pages (Vitest, the page
# build, the browser tests), the Windows layer under Wine (build-win32/) and the integration
# tests on the real program.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${SOTTOVOX_TEST_BUILD_DIR:-$ROOT/build-test}
JOBS=$(nproc)

"$ROOT/scripts/setup.sh" --test || exit 1
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOTTOVOX_TEST_BUILD=ON \
  -DSOTTOVOX_BUILD_TESTS=ON >/dev/null || exit 1
cmake --build "$BUILD" -j"$JOBS" || exit 1

# Qt WebEngine cannot sandbox its pages as root; the tests run as whoever runs this script.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

failed=()
step() {
  local name=$1
  shift
  echo
  echo "==> $name"
  if ! "$@"; then
    failed+=("$name")
  fi
}

step "unit tests" ctest --test-dir "$BUILD" -L unit --output-on-failure -j"$JOBS"
step "X11 and Secret Service tests" "$ROOT/scripts/with-session.sh" \
  ctest --test-dir "$BUILD" -L x11 --output-on-failure
step "page tests" bash -c 'cd "$1/web" && npm test' _ "$ROOT"
step "page build" bash -c 'cd "$1/web" && npm run build' _ "$ROOT"
step "page browser tests" bash -c 'cd "$1/web" && npm run test:e2e' _ "$ROOT"
# The pages in the program's own engine (Qt WebEngine's Chromium 102), not only in Debian's Chromium.
step "pages in the program's engine" env QTWEBENGINE_DISABLE_SANDBOX=1 "$ROOT/scripts/with-session.sh" \
  node "$ROOT/web/e2e/qt-pages.mjs" "$BUILD/sottovox"
# The Windows layer, cross-built with mingw-w64 and run under Wine in a session of its own.
step "Windows layer under Wine" "$ROOT/scripts/test-windows.sh"
# Each test runs the whole program with its web engine; more at once starve each other.
step "integration tests" ctest --test-dir "$BUILD" -L integration --output-on-failure -j4

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test groups passed."

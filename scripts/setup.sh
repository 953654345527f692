#!/usr/bin/env bash
# Installs on Debian 12 what building and running Sottovox needs (scripts/run.sh), and with
# --test also what its tests need (scripts/test.sh): Debian packages by name (only those
# missing) and the npm packages of the lock files. Safe to run again.
#
#   scripts/setup.sh [--test]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

case "${1:-}" in
  "") TESTS=false ;;
  --test) TESTS=true ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

# Building and running the program.
PACKAGES=(
  # Build (ca-certificates: npm's downloads)
  build-essential cmake ninja-build pkg-config ca-certificates
  # Qt 6 with WebEngine, WebChannel and Quick (the -dev packages bring Qt's own tools)
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-declarative-dev
  # What the program links: X11 with XTest, XRandR, XInput, Shape (Xext) and XFixes, the Secret
  # Service, PNG for clipboard images, Brotli for the embedded pages, libsodium for update
  # signatures; JSON
  libx11-dev libxtst-dev libxrandr-dev libxi-dev libxext-dev libxfixes-dev libsecret-1-dev
  libpng-dev libbrotli-dev libsodium-dev nlohmann-json3-dev
  # At run time: Qt's X11 platform plugin, the web engine's page process, OpenGL (Mesa, which
  # also renders without a GPU) and fonts
  qt6-qpa-plugins libqt6webenginecore6-bin libgl1-mesa-dri libegl1 libgl1
  fonts-dejavu-core fonts-noto-color-emoji
)
# Installed without their recommended packages, which would bring services the tests never use.
PACKAGES_ALONE=()

if $TESTS; then
  PACKAGES+=(
    # GoogleTest; openssl makes the test build's update key; git for the benches
    libgtest-dev libgmock-dev openssl git
    # The private desktop session of the tests and its tools
    xvfb openbox trayer xcompmgr xdotool xclip x11-utils x11-xserver-utils dbus dbus-x11
    gnome-keyring libsecret-tools procps curl python3
    # Terminal emulators the paste-key tests type and paste into, and a Qt 5 editor
    xterm rxvt-unicode lxterminal featherpad
    # Speech and audio for the microphone tests, and the browser of the page tests
    espeak-ng sox chromium
    # The Windows build and its tier: the mingw-w64 cross compiler, GoogleTest's sources, Wine
    g++-mingw-w64-x86-64-posix googletest wine wine64
  )
  PACKAGES_ALONE+=(
    # A clipboard manager that takes the clipboard over at a program's end (xfsettingsd)
    xfce4-settings
  )
fi

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for pkg in "${PACKAGES[@]}"; do
  installed "$pkg" || missing+=("$pkg")
done
missing_alone=()
for pkg in "${PACKAGES_ALONE[@]}"; do
  installed "$pkg" || missing_alone+=("$pkg")
done

# Node.js 18 or newer builds the pages; Debian 12's own is enough.
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 18 ] || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  # With their recommended packages, as a desktop install has them (fonts, GL drivers, keyring parts).
  as_root apt-get install -y -q "${missing[@]}"
fi
if [ ${#missing_alone[@]} -gt 0 ]; then
  echo "setup: installing ${missing_alone[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ ${#missing[@]} -gt 0 ] || as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing_alone[@]}"
fi

# npm packages, from each lock file; skipped while the installed tree matches the lock. The lock
# pins each package with its checksum, so a copy in npm's cache is taken without asking the
# registry again (about half the time of a fresh clone's install).
npm_install() {
  local dir=$1
  [ -f "$dir/package-lock.json" ] || return 0
  local stamp="$dir/node_modules/.sv-lock-hash"
  local hash
  hash=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ]; then return 0; fi
  echo "setup: npm ci in ${dir#"$ROOT"/}"
  (cd "$dir" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
  echo "$hash" > "$stamp"
}

# The page build (Vite, Tailwind CSS, TypeScript) and the page tests share web/'s lock file.
npm_install "$ROOT/web"
if $TESTS; then npm_install "$ROOT/tests/integration"; fi

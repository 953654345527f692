#!/usr/bin/env bash
# Installs what building, running and testing Sottovox needs on Debian 12: Debian packages by
# name (only those missing) and the npm packages of the lock files. Safe to run again.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

PACKAGES=(
  # Build
  build-essential cmake ninja-build pkg-config git ca-certificates
  # Qt 6 with WebEngine and WebChannel (and the X11 platform plugin)
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev qt6-qpa-plugins
  libqt6webenginecore6-bin libqt6opengl6-dev qt6-declarative-dev
  # X11, Secret Service, compression, JSON
  libx11-dev libxtst-dev libxrandr-dev libxi-dev libxext-dev libxcb1-dev libxkbcommon-dev
  libsecret-1-dev libbrotli-dev nlohmann-json3-dev libsodium-dev openssl libpng-dev zlib1g-dev
  # Tests
  libgtest-dev libgmock-dev
  # Rendering without a GPU, and fonts
  libgl1-mesa-dri libegl1 libgl1 fonts-dejavu-core fonts-noto-color-emoji
  # The private desktop session of the tests and its tools
  xvfb openbox trayer xcompmgr xdotool xclip x11-utils x11-xserver-utils dbus dbus-x11
  gnome-keyring libsecret-tools procps curl python3
  # Terminal emulators the paste-key tests type and paste into
  xterm rxvt-unicode lxterminal
  # Speech and audio for the microphone tests, and the browser of the page tests
  espeak-ng sox chromium
  # The Windows build and its tier: the mingw-w64 cross compiler, GoogleTest's sources, Wine
  g++-mingw-w64-x86-64-posix googletest wine wine64
)
# Installed without their recommended packages, which would bring services the tests never use.
PACKAGES_ALONE=(
  # A clipboard manager that takes the clipboard over at a program's end (xfsettingsd)
  xfce4-settings
)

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

# npm packages, from each lock file; skipped while the installed tree matches the lock.
npm_install() {
  local dir=$1
  [ -f "$dir/package-lock.json" ] || return 0
  local stamp="$dir/node_modules/.sv-lock-hash"
  local hash
  hash=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ]; then return 0; fi
  echo "setup: npm ci in ${dir#"$ROOT"/}"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$hash" > "$stamp"
}

npm_install "$ROOT/web"
npm_install "$ROOT/tests/integration"

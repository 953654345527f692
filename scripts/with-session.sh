#!/usr/bin/env bash
# Runs a command inside a private desktop session and cleans up after it:
# its own Xvfb display (1920x1080x24, a free number), openbox, the tray host trayer, the
# compositor xcompmgr, its own D-Bus session with an unlocked gnome-keyring login collection,
# and its own home and XDG folders in a temporary folder. Sessions can run side by side.
#
#   scripts/with-session.sh COMMAND [ARGS...]
#   SV_SESSION_COMPOSITOR=0 scripts/with-session.sh ...   (a desktop without a compositor)
#
# The command sees DISPLAY, HOME, XDG_* and SV_SESSION_DIR (the session's temporary folder).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

SESSION=$(mktemp -d "${TMPDIR:-/tmp}/sv-session.XXXXXX")
chmod 700 "$SESSION"
mkdir -p "$SESSION"/{home,runtime,config,data,cache,state}
chmod 700 "$SESSION/runtime"
XVFB_PID=

# The processes that carry this session's folder in their environment.
session_pids() {
  local environ
  for environ in /proc/[0-9]*/environ; do
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "SV_SESSION_DIR=$SESSION"; then
      environ=${environ#/proc/}
      echo "${environ%/environ}"
    fi
  done
}

cleanup() {
  local status=$? pids _
  set +e
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  # Daemons that the session's bus started (xfconfd and the like) can outlive it for a moment
  # and still write into the session folder: end them, and let the removal wait for them.
  pids=$(session_pids)
  [ -z "$pids" ] || kill $pids 2>/dev/null
  for _ in $(seq 1 50); do
    rm -rf "$SESSION" 2>/dev/null && break
    sleep 0.1
  done
  [ ! -e "$SESSION" ] || echo "with-session: could not remove $SESSION" >&2
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb chooses a free display number and writes it to the given descriptor once it is ready.
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$SESSION/display" \
  >"$SESSION/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 200); do
  [ -s "$SESSION/display" ] && break
  if ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "with-session: Xvfb did not start:" >&2
    cat "$SESSION/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY_NUMBER=$(head -n1 "$SESSION/display")
if [ -z "$DISPLAY_NUMBER" ]; then
  echo "with-session: Xvfb did not report its display" >&2
  exit 1
fi

export DISPLAY=":$DISPLAY_NUMBER"
export HOME="$SESSION/home"
export XDG_RUNTIME_DIR="$SESSION/runtime"
export XDG_CONFIG_HOME="$SESSION/config"
export XDG_DATA_HOME="$SESSION/data"
export XDG_CACHE_HOME="$SESSION/cache"
export XDG_STATE_HOME="$SESSION/state"
export SV_SESSION_DIR="$SESSION"
export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK WAYLAND_DISPLAY

# Inside the private bus: the desktop's daemons, then the command; they end with it.
# shellcheck disable=SC2016
dbus-run-session -- bash -c '
  set -u
  pids=()
  stop() {
    for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  }
  trap stop EXIT
  log="$SV_SESSION_DIR"
  # The login keyring is the default collection, created and unlocked at start with a throwaway
  # password, so nothing ever prompts. (A keyring without a password is stored as plain text,
  # which drops leading blanks and trailing line breaks of secrets; this one is encrypted.)
  mkdir -p "$XDG_DATA_HOME/keyrings"
  chmod 700 "$XDG_DATA_HOME/keyrings"
  printf login >"$XDG_DATA_HOME/keyrings/default"
  printf "sv-test-session" | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$log/keyring.log" 2>&1 &
  pids+=($!)
  openbox >"$log/openbox.log" 2>&1 &
  pids+=($!)
  if [ "${SV_SESSION_COMPOSITOR:-1}" != 0 ]; then
    xcompmgr >"$log/xcompmgr.log" 2>&1 &
    pids+=($!)
  fi
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --SetPartialStrut true --transparent false >"$log/trayer.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xdotool search --classname trayer >/dev/null 2>&1 && break
    sleep 0.05
  done
  for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
    sleep 0.05
  done
  "$@"
' with-session "$@"

#!/usr/bin/env bash
# The program under a virtual display with its own session bus and accessibility bus, read by an AT-SPI client as
# a screen reader reads it (tests/atspi_read.py). Usage: atspi_read.sh PROGRAM
# Every wait ends on what it waits for, however long that takes on a busy machine; the test's timeout in CTest is
# the only bound.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Runs the command until it succeeds; gives up when the process of the given id has ended, and says what it waited for.
until_ok() {
  local pid=$1 what=$2
  shift 2
  until "$@" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "ended before $what" >&2
      cat "$work"/*.log >&2
      exit 1
    fi
    sleep 0.1
  done
}

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
until_ok "$!" "the display answered" xdpyinfo
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# The window manager is up once it has marked the root window as managed.
until_ok "$!" "the window manager was up" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
# Up once it owns its name on the session bus; asked without starting another one.
until_ok "$!" "the accessibility bus was up" sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus \
  /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"'

export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
"$program" >"$work/program.log" 2>&1 &
pids+=($!)
if ! /usr/bin/python3 "$here/atspi_read.py" "$!"; then
  echo "--- program output"; cat "$work/program.log"
  exit 1
fi

# Sourced by the tests that run the real program on a desktop of their own: a virtual display with a window
# manager, a session bus and the accessibility bus on it, all ended when the test's script exits. Every wait ends on
# what it waits for, or when a process it watches has ended; the test's timeout in CTest is the only bound of time.
# Gives: work (a scratch directory), pids (what the cleanup ends), watch (the processes whose end fails a wait),
# until_ok, fail (which calls report, a function the test may define anew) and start_desktop.
work=$(mktemp -d)
pids=()
watch=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# What a failing test shows: the logs of the desktop and of the program.
report() { cat "$work"/*.log >&2 || true; }
fail() {
  echo "FAIL: $*" >&2
  report
  exit 1
}

# Runs the command until it succeeds; fails when a watched process has ended first.
until_ok() {
  local what=$1 pid
  shift
  until "$@" >/dev/null 2>&1; do
    for pid in "${watch[@]}"; do kill -0 "$pid" 2>/dev/null || fail "ended before $what"; done
    sleep 0.1
  done
}

# The display (whose number the server picks itself, so that two tests never meet), the window manager, the session
# bus and the accessibility bus; DISPLAY and DBUS_SESSION_BUS_ADDRESS name them.
start_desktop() {
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  watch=($!)
  until_ok "the display answered" test -s "$work/display"
  export DISPLAY=:$(cat "$work/display")
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # The window manager is up once it has marked the root window as managed.
  until_ok "the window manager was up" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  eval "$(dbus-launch --sh-syntax)"
  pids+=("$DBUS_SESSION_BUS_PID")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
  pids+=($!)
  # Up once it owns its name on the session bus; asked without starting another one.
  until_ok "the accessibility bus was up" sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"'
}

#!/usr/bin/env bash
# The program under a virtual display with its own session bus and accessibility bus, read by an AT-SPI client as
# a screen reader reads it (tests/atspi_read.py). Usage: atspi_read.sh PROGRAM
# Every wait ends on what it waits for, however long that takes on a busy machine; the test's timeout in CTest is
# the only bound.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"
start_desktop

export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
"$program" >"$work/program.log" 2>&1 &
pids+=($!)
if ! /usr/bin/python3 "$here/atspi_read.py" "$!"; then
  echo "--- program output"; cat "$work/program.log"
  exit 1
fi

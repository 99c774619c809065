#!/usr/bin/env bash
# Runs a program under the running X server as a player's short session: start, three seconds idle, then "&Ende"
# from its menu (Alt+E, Enter). Prints the time from the start to the mapped window, the processor time the
# program's threads used until then (from the scheduler's own counters, so the polling for the window does not
# count), its peak resident memory up to the mapped window, and its peak resident memory over the whole run (the
# kernel's high-water mark at the mapped window or at the end, whichever is higher, so the close and its writes are
# in it), and the processor time of the whole run.
# Usage: start_vs_bare.sh TITLE CMD...
set -euo pipefail
title=$1
shift
peakfile=$(mktemp)
trap 'rm -f "$peakfile"' EXIT
start=$(date +%s%N)
# The launcher waits for the program and writes the peak the kernel kept for it and its processor time.
/usr/bin/python3 -c '
import os, sys
pid = os.fork()
if pid == 0:
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    os.dup2(devnull, 2)
    os.execvp(sys.argv[2], sys.argv[2:])
_, _, usage = os.wait4(pid, 0)
open(sys.argv[1], "w").write("%d %d\n" % (usage.ru_maxrss, (usage.ru_utime + usage.ru_stime) * 1e6))
' "$peakfile" "$@" &
launcher=$!
pid=
until [ -n "$pid" ]; do pid=$(pgrep -P "$launcher" || true); done
# xdotool's own --sync looks twice a second, which would count work done long after the window was mapped; this
# loop looks every few milliseconds.
until wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | tail -1) && [ -n "$wid" ]; do
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window was mapped" >&2; exit 1; }
  sleep 0.002
done
kill -STOP "$pid"
end=$(date +%s%N)
ns=0
for t in /proc/"$pid"/task/*/schedstat; do
  read -r run _ < "$t"
  ns=$((ns + run))
done
mapped=$(awk '/^VmHWM:/ { print $2 }' /proc/"$pid"/status)
kill -CONT "$pid"
sleep 3
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
xdotool key alt+e Return
wait "$launcher"
read -r whole wholecpu <"$peakfile"
awk -v wall=$(((end - start) / 1000)) -v cpu=$((ns / 1000)) -v mapped="$mapped" -v whole="$whole" -v wholecpu="$wholecpu" \
  'BEGIN { if (whole < mapped) whole = mapped; printf "%.1f ms to the mapped window, %.1f ms processor time, %d KiB peak to the mapped window, %d KiB peak over the whole run, %.1f ms processor time over the whole run\n", wall / 1000, cpu / 1000, mapped, whole, wholecpu / 1000 }'

#!/usr/bin/env bash
# Starts a program under the running X server and stops it as soon as its window is mapped. Prints the time from
# the start to the mapped window, the processor time the program's threads used until then (from the scheduler's
# own counters, so the polling for the window does not count; threads that ended before are not in it) and its peak
# resident memory.
# Usage: start_vs_bare.sh TITLE CMD...
set -euo pipefail
title=$1
shift
start=$(date +%s%N)
"$@" >/dev/null 2>&1 &
pid=$!
# xdotool's own --sync looks twice a second, which would count work done long after the window was mapped; this
# loop looks every few milliseconds.
until xdotool search --onlyvisible --name "^$title" >/dev/null 2>&1; do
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
peak=$(awk '/^VmHWM:/ { print $2 }' /proc/"$pid"/status)
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
awk -v wall=$(((end - start) / 1000)) -v cpu=$((ns / 1000)) -v peak="$peak" \
  'BEGIN { printf "%.1f ms to the mapped window, %.1f ms processor time, %d KiB peak\n", wall / 1000, cpu / 1000, peak }'

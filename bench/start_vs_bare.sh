#!/usr/bin/env bash
# Starts a program under the running X server and stops it as soon as its window is mapped; prints the processor
# time its threads used until then (milliseconds, from the scheduler's own counters, so the polling for the
# window does not count) and its peak resident memory (KiB). Usage: start_vs_bare.sh TITLE CMD...
set -euo pipefail
title=$1
shift
"$@" >/dev/null 2>&1 &
pid=$!
xdotool search --sync --onlyvisible --name "^$title" >/dev/null
kill -STOP "$pid"
ns=0
for t in /proc/"$pid"/task/*/schedstat; do
  read -r run _ < "$t"
  ns=$((ns + run))
done
peak=$(awk '/^VmHWM:/ { print $2 }' /proc/"$pid"/status)
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
echo "$((ns / 1000)) $peak" | awk '{ printf "%.1f ms %d KiB\n", $1 / 1000, $2 }'

#!/usr/bin/env bash
# Starts a program under the running X server and ends it as soon as its window is mapped, so that a whole-process
# timer (for instance /usr/bin/time -v) measures the start to a mapped window. Usage: start_vs_bare.sh TITLE CMD...
set -euo pipefail
title=$1
shift
"$@" >/dev/null 2>&1 &
pid=$!
xdotool search --sync --onlyvisible --name "^$title" >/dev/null
kill "$pid"
wait "$pid" 2>/dev/null || true

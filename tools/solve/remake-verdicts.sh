#!/usr/bin/env bash
# Remakes the verdict table with a tiered budget: every game number at a small limit, then the numbers still
# unknown with more work in each tier: 2,000,000 positions, the default limit (20,000,000), the proof walk,
# 200,000,000 positions, and varied searches. Each tier's command, counts and times go into the header.
#
# Usage: tools/solve/remake-verdicts.sh SOLVE OUTPUT [THREADS]
#   SOLVE    a Release build of tarmelune-solve
#   OUTPUT   the table to write, e.g. solver/verdicts.txt
#   THREADS  worker threads (default: one per core)
# FIRST and LAST in the environment narrow the first tier's range, for a trial.
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '2,11p' "$0" >&2
  exit 64
fi
solve=$1
out=$2
threads=${3:-$(nproc)}
first=${FIRST:--32768}
last=${LAST:-32767}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

commands=()
notes=()
TIMEFORMAT='%R %U %S'

# run TIER ARGS...: solves the numbers in $work/unknowns (or the whole range for the first tier) with ARGS, adds the
# lines to $work/lines (later tiers replace the verdicts of earlier ones) and writes the numbers left unknown.
run() {
  local tier=$1 shown
  shift
  local input
  if [ "$tier" = 1 ]; then
    input=(--range "$first" "$last")
    shown="tarmelune-solve --range $first $last${*:+ $*} --threads $threads"
  else
    [ -s "$work/unknowns" ] || return 0
    input=(--numbers "$work/unknowns")
    shown="tarmelune-solve --numbers UNKNOWNS${*:+ $*} --threads $threads"
  fi
  local count=0
  [ "$tier" = 1 ] && count=$((last - first + 1)) || count=$(wc -w <"$work/unknowns")
  local t
  t=$({ time "$solve" "${input[@]}" "$@" --threads "$threads" >"$work/tier$tier" 2>"$work/err$tier"; } 2>&1)
  read -r wall user sys <<<"$t"
  cat "$work/tier$tier" >>"$work/lines"
  awk '$2 == "unknown" { print $1 }' "$work/tier$tier" >"$work/unknowns"
  local won lost left
  won=$(awk '$2 == "winnable"' "$work/tier$tier" | wc -l)
  lost=$(awk '$2 == "lost"' "$work/tier$tier" | wc -l)
  left=$(wc -l <"$work/unknowns")
  commands+=("$shown")
  notes+=("$(printf 'Tier %s (%s numbers): %s won, %s lost, %s left unknown; %.0f s of wall time, %.0f s of processor time.' \
    "$tier" "$count" "$won" "$lost" "$left" "$wall" "$(awk "BEGIN { print $user + $sys }")")")
  echo "${notes[-1]}" >&2
}

start=$(date +%s)
run 1 --limit 150000
run 2 --limit 2000000
run 3
run 4 --prove --limit 1000000
run 5 --limit 200000000
for seed in 1 2 3 4 5 6; do run "6.$seed" --vary "$seed" --limit 30000000; done
end=$(date +%s)
notes+=("$(printf 'In all %.0f minutes of wall time on %s worker threads, with %s (%s).' "$(awk "BEGIN { print ($end - $start) / 60 }")" \
  "$threads" "$(basename "$solve")" "$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo "unknown commit")")")

# Each number's last verdict: a later tier only ever saw numbers that the earlier ones left unknown.
awk '{ last[$1] = $0 } END { for (n in last) print last[n] }' "$work/lines" | sort -n >"$work/final"
args=()
for n in "${notes[@]}"; do args+=(--note "$n"); done
python3 "$here/verdicts.py" "$out" "${args[@]}" "${commands[@]}" <"$work/final"

#!/usr/bin/env bash
# Runs the game's benchmarks of another commit and of this tree side by side, alternately, so that both see the same
# machine: the other commit is built (Release, with the benchmarks) from a git worktree in a scratch directory, with
# this tree's bench/bench_game.cpp, so that both run the same benchmarks (its own when this one does not build
# there); this tree is built in build/bench. Prints for each benchmark the median and the range of the real and the
# processor time over the rounds, and the ratio of the medians, this tree to the other.
#
# With SESSION=WxH and an X server in DISPLAY, it also runs both programs as a player's short session through
# bench/start_vs_bare.sh, the table fitted to the window (each run with a fresh data and settings directory), and
# prints the median peak memory of the whole run and the median processor time of the whole run.
#
# Usage: side_by_side.sh COMMIT [ROUNDS] [FILTER]
#   COMMIT  the commit to compare with (e.g. 671c783)
#   ROUNDS  rounds of both, alternately (default 5)
#   FILTER  the benchmarks to run, a regular expression (default: the paints, the drag, the 4K resize and start)
# Environment: SCRATCH, where the other commit is built (default /tmp/tarmelune-side); NICE, a niceness for the runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$1
rounds=${2:-5}
filter=${3:-'BM_PaintWholeTable|BM_DragStepOfThirteenCards$|BM_ResizeRepaintAt3840x2160|BM_StartToSharpTableAt3840x2160'}
scratch=${SCRATCH:-/tmp/tarmelune-side}
nice=(nice -n "${NICE:-0}")

sha=$(git -C "$root" rev-parse --short "$commit^{commit}")
other="$scratch/$sha"
if [ ! -d "$other" ]; then
  mkdir -p "$scratch"
  git -C "$root" worktree add --detach "$other" "$sha" >/dev/null
fi

build() {  # TREE: configures and builds the benchmarks and the program with its card set
  cmake -S "$1" -B "$1/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARMELUNE_BENCHMARKS=ON >/dev/null
  "${nice[@]}" cmake --build "$1/build/bench" --target tarmelune_bench tarmelune cardset_data bare_window >/dev/null
}
build "$root"
(cd "$other" && git checkout -q -- bench/bench_game.cpp)
cp "$root/bench/bench_game.cpp" "$other/bench/bench_game.cpp"
if ! build "$other" 2>/dev/null; then
  echo "this tree's benchmarks do not build at $sha: its own run there" >&2
  (cd "$other" && git checkout -q -- bench/bench_game.cpp)
  build "$other"
fi

bench() {  # TREE: the path of its benchmark program
  for b in "$1/build/bench/bench/tarmelune_bench" "$1/build/bench/tarmelune_bench"; do
    [ -x "$b" ] && { echo "$b"; return; }
  done
}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for ((r = 1; r <= rounds; ++r)); do
  for side in old new; do
    tree=$other
    [ "$side" = new ] && tree=$root
    "${nice[@]}" "$(bench "$tree")" --benchmark_filter="$filter" --benchmark_format=json \
      >"$results/$side.$r.json" 2>/dev/null
  done
done

if [ -n "${SESSION:-}" ] && [ -n "${DISPLAY:-}" ]; then
  for ((r = 1; r <= rounds; ++r)); do
    for side in old new; do
      tree=$other
      [ "$side" = new ] && tree=$root
      home=$(mktemp -d)
      mkdir -p "$home/config/tarmelune" "$home/data"
      printf '[General]\nTischAnsFensterAnpassen=true\n' >"$home/config/tarmelune/tarmelune.conf"
      line=$(XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        "$root/bench/start_vs_bare.sh" Tarmelune "$tree/build/bench/tarmelune")
      rm -rf "$home"
      echo "$side,$line" >>"$results/sessions"
    done
  done
fi

python3 - "$results" "$sha" <<'EOF'
import glob, json, os, re, statistics, sys
rows = {}
sessions = {}
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    side = os.path.basename(path).split(".")[0]
    for b in json.load(open(path)).get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        rows.setdefault(b["name"], {}).setdefault(side, []).append((b["real_time"], b["cpu_time"], b["time_unit"]))
if os.path.exists(os.path.join(sys.argv[1], "sessions")):
    for line in open(os.path.join(sys.argv[1], "sessions")):
        side, text = line.rstrip("\n").split(",", 1)
        peak = int(re.search(r"(\d+) KiB peak over the whole run", text).group(1))
        cpu = float(re.search(r"([\d.]+) ms processor time over the whole run", text).group(1))
        sessions.setdefault(side, []).append((peak, cpu))

def show(values):
    return "%.4g (%.4g–%.4g)" % (statistics.median(values), min(values), max(values))

print("%-36s %-5s %-28s %-28s" % ("benchmark", "", "real time", "processor time"))
for name, sides in rows.items():
    for side in ("old", "new"):
        if side not in sides:
            continue
        unit = sides[side][0][2]
        print("%-36s %-5s %-28s %-28s %s" % (name, side if side == "new" else sys.argv[2], show([v[0] for v in sides[side]]),
                                            show([v[1] for v in sides[side]]), unit))
    if "old" in sides and "new" in sides:
        r = statistics.median(v[0] for v in sides["new"]) / statistics.median(v[0] for v in sides["old"])
        c = statistics.median(v[1] for v in sides["new"]) / statistics.median(v[1] for v in sides["old"])
        print("%-36s %-5s %-28s %-28s" % ("", "ratio", "%.2f" % r, "%.2f" % c))
for side in ("old", "new"):
    if side in sessions:
        peaks = [p for p, _ in sessions[side]]
        cpus = [c for _, c in sessions[side]]
        print("session %-5s peak over the whole run %s KiB, processor time over the whole run %s ms" %
              (side if side == "new" else sys.argv[2], show(peaks), show(cpus)))
EOF

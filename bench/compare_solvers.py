#!/usr/bin/env python3
"""Runs tools/solve.py and tarmelune-solve on the same game numbers with the same time limit per number and prints
solved share and median time side by side, and the numbers that only one of them solved.

Usage: compare_solvers.py FIRST LAST --time SECONDS --solve PATH/TO/tarmelune-solve [--python-log FILE]

Times are processor seconds per number: tarmelune-solve reports them itself, the Python solver's are measured on
its process. Both limits are given in seconds; the Python solver counts wall-clock time against its limit, so on a
busy machine it gets less processor time than the limit says. The Python solver is slow; its results are appended
to --python-log as they come (one line per number) and read back from there on the next run, so a long comparison
can be resumed or repeated without solving again.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_python(numbers, limit, log_path):
    done = {}
    if log_path and os.path.exists(log_path):
        with open(log_path) as f:
            for line in f:
                parts = line.split()  # number, won or open, wall seconds, limit, processor seconds
                if len(parts) == 5 and parts[3] == str(limit):
                    done[int(parts[0])] = (parts[1] == "won", float(parts[4]))
    log = open(log_path, "a") if log_path else None
    for n in numbers:
        if n in done:
            continue
        t0 = time.monotonic()
        proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "solve.py"), str(n), "--time", str(limit)],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        out = proc.stdout.read()
        _, _, usage = os.wait4(proc.pid, 0)
        elapsed = time.monotonic() - t0
        cpu = usage.ru_utime + usage.ru_stime
        won = f"WON game {n} " in out
        done[n] = (won, cpu)
        if log:
            log.write(f"{n} {'won' if won else 'open'} {elapsed:.3f} {limit} {cpu:.3f}\n")
            log.flush()
    return {n: done[n] for n in numbers}


def run_native(numbers, limit, solve):
    out = subprocess.run([solve, "--range", str(numbers[0]), str(numbers[-1]), "--limit", f"{int(limit * 1000)}ms"],
                         capture_output=True, text=True, check=True)
    result = {}
    for line in out.stdout.splitlines():
        parts = line.split()  # number verdict steps seconds
        if len(parts) == 4 and parts[0].lstrip("-").isdigit():
            result[int(parts[0])] = (parts[1] == "winnable", float(parts[3]))
    return result


def summary(name, results):
    times = [t for _, t in results.values()]
    solved = sum(1 for won, _ in results.values() if won)
    return name, solved, len(results), statistics.median(times), sum(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("first", type=int)
    ap.add_argument("last", type=int)
    ap.add_argument("--time", type=float, required=True)
    ap.add_argument("--solve", help="path of tarmelune-solve; without it only the Python solver runs")
    ap.add_argument("--python-log")
    args = ap.parse_args()
    numbers = list(range(args.first, args.last + 1))
    python = run_python(numbers, args.time, args.python_log)
    rows = [summary("tools/solve.py", python)]
    native = None
    if args.solve:
        native = run_native(numbers, args.time, args.solve)
        rows.append(summary("tarmelune-solve", native))
    print(f"games {args.first}..{args.last}, at most {args.time:g} s per game; processor seconds")
    print(f"{'solver':<16} {'solved':>9} {'share':>7} {'median s':>10} {'total s':>10}")
    for name, solved, count, median, total in rows:
        print(f"{name:<16} {solved:>4}/{count:<4} {100.0 * solved / count:>6.1f}% {median:>10.4f} {total:>10.1f}")
    if native:
        if rows[1][3] > 0:
            print(f"median speed-up: {rows[0][3] / rows[1][3]:.0f}x")
        only_python = [n for n in numbers if python[n][0] and not native.get(n, (False, 0))[0]]
        only_native = [n for n in numbers if native.get(n, (False, 0))[0] and not python[n][0]]
        print(f"solved only by tools/solve.py: {only_python or 'none'}")
        print(f"solved only by tarmelune-solve: {len(only_native)} numbers")


if __name__ == "__main__":
    main()

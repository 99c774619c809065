#!/usr/bin/env python3
"""Turns the lines of `tarmelune-solve --range` or `--numbers` (number, verdict, steps, seconds) into the compact
table of verdicts, one character per game number, and prints the counts.

Usage: verdicts.py OUTPUT [--base TABLE] [--note TEXT]... COMMAND-LINE... < result-lines

Each COMMAND-LINE is one run that the lines come from, written into the header; --note adds a line of its own
(how the runs were split, how long they took). With --base the verdicts of an earlier table are kept where the
new lines do not settle a number: a "winnable" or "lost" of the base stays (a new line may not contradict it),
an "unknown" or "." is replaced by the new verdict. Without --base every number from -32768 to 32767 occurs at
most once in the lines; a number not yet solved is written as ".".
"""
import argparse
import sys

LETTER = {"winnable": "w", "lost": "l", "unknown": "u"}
FIRST, LAST, WIDTH = -32768, 32767, 64


def read_table(path):
    verdicts = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            start, letters = line.split()
            for i, letter in enumerate(letters):
                if letter != ".":
                    verdicts[int(start) + i] = letter
    return verdicts


def rules_line(commands):
    """The rules the table holds for, read off the commands' options; every run of one table has the same rules."""
    ticked = {(("--extended" in c.split()), ("--empty" in c.split())) for c in commands}
    if len(ticked) != 1:
        raise SystemExit("the runs of one table must all have the same rule options")
    extended, empty = ticked.pop()
    words = [
        '"erweiterte Züge" ' + ("ticked (--extended)" if extended else "off (no extended moves)"),
        '"auch auf Leerplätze nachlegen" '
        + ("ticked (--empty)" if empty else "off (a deal passes over empty columns)"),
    ]
    plain = "the plain rules: " if not (extended or empty) else ""
    return f"# Rules: {plain}{words[0]},\n#   {words[1]}; the verdicts hold for these rules.\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output")
    parser.add_argument("commands", nargs="+")
    parser.add_argument("--base")
    parser.add_argument("--note", action="append", default=[])
    args = parser.parse_args(argv[1:])

    verdicts = read_table(args.base) if args.base else {}
    given = set()
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 4 or parts[1] not in LETTER:
            raise SystemExit(f"not a result line: {line!r}")
        n, letter = int(parts[0]), LETTER[parts[1]]
        if n in given or not FIRST <= n <= LAST:
            raise SystemExit(f"number {n} twice or out of range")
        given.add(n)
        old = verdicts.get(n, ".")
        if old in "wl":
            if letter in "wl" and letter != old:
                raise SystemExit(f"number {n}: {parts[1]} against the base's {old}")
            continue
        verdicts[n] = letter
    counts = {v: sum(1 for x in verdicts.values() if x == v) for v in "wlu"}
    counts["."] = LAST - FIRST + 1 - len(verdicts)
    with open(args.output, "w") as f:
        f.write("# The verdict of tarmelune-solve for every game number, made with\n")
        for command in args.commands:
            f.write(f"#   {command}\n")
        for note in args.note:
            f.write(f"# {note}\n")
        f.write(rules_line(args.commands))
        f.write("# One letter per number, 64 numbers to a line that starts with the first of them:\n")
        f.write("# w winnable (a winning line was found and replayed), l lost (the exhaustive walk saw every position\n")
        f.write("# reachable from the deal, none won, apart from positions lost by rule), u unknown within the limit,\n")
        f.write("# . not solved yet.\n")
        f.write(f"# winnable {counts['w']}, lost {counts['l']}, unknown {counts['u']}, not solved yet {counts['.']}\n")
        for start in range(FIRST, LAST + 1, WIDTH):
            f.write(f"{start} " + "".join(verdicts.get(n, ".") for n in range(start, start + WIDTH)) + "\n")
    print(f"winnable {counts['w']}, lost {counts['l']}, unknown {counts['u']}, not solved yet {counts['.']}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Turns the lines of `tarmelune-solve --range` (number, verdict, steps, seconds) into the compact table of
verdicts, one character per game number, and prints the counts.

Usage: verdicts.py OUTPUT COMMAND-LINE < range-lines
Every number from -32768 to 32767 occurs at most once; a number not yet solved is written as ".".
"""
import sys

LETTER = {"winnable": "w", "lost": "l", "unknown": "u"}
FIRST, LAST, WIDTH = -32768, 32767, 64


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out_path, command = argv[1], argv[2]
    verdicts = {}
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 4 or parts[1] not in LETTER:
            raise SystemExit(f"not a result line: {line!r}")
        n = int(parts[0])
        if n in verdicts or not FIRST <= n <= LAST:
            raise SystemExit(f"number {n} twice or out of range")
        verdicts[n] = LETTER[parts[1]]
    counts = {v: sum(1 for x in verdicts.values() if x == v) for v in "wlu"}
    counts["."] = LAST - FIRST + 1 - len(verdicts)
    with open(out_path, "w") as f:
        f.write("# The verdict of tarmelune-solve for every game number, made with\n")
        f.write(f"#   {command}\n")
        f.write("# One letter per number, 64 numbers to a line that starts with the first of them:\n")
        f.write("# w winnable (a winning line was found and replayed), l lost (no position reachable from the deal\n")
        f.write("# is won), u unknown within the limit, . not solved yet.\n")
        f.write(f"# winnable {counts['w']}, lost {counts['l']}, unknown {counts['u']}, not solved yet {counts['.']}\n")
        for start in range(FIRST, LAST + 1, WIDTH):
            f.write(f"{start} " + "".join(verdicts.get(n, ".") for n in range(start, start + WIDTH)) + "\n")
    print(f"winnable {counts['w']}, lost {counts['l']}, unknown {counts['u']}, not solved yet {counts['.']}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

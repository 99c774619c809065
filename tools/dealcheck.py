#!/usr/bin/env python3
"""Independent re-computation of a numbered deal, for pinning deals in the tests.

Usage: dealcheck.py GAME [GAME...]
Prints, per game: the seed, the 50 tableau faces row by row, the 54 stock faces (card 51 first),
the proposal of the next game-number dialog, and a checksum over all 104 faces (sum of i * face(i)).
"""
import sys

MASK = 0xFFFFFFFF


class Generator:
    def __init__(self, seed):
        self.seed = seed & MASK

    def below(self, rng):
        self.seed = (self.seed * 134775813 + 1) & MASK
        return (self.seed * (rng & MASK)) >> 32


def deal(game):
    gen = Generator(game)  # a game number seeds as a 32-bit two's-complement value
    seed = gen.seed
    value = [0] + [(i + 1) // 2 for i in range(1, 105)]
    for _ in range(2):
        for j in range(1, 105):
            k = gen.below(104) + 1
            value[j], value[k] = value[k], value[j]
    proposal = gen.below(32767)
    return seed, value, proposal


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for arg in argv[1:]:
        game = int(arg)
        seed, value, proposal = deal(game)
        print(f"game {game} seed {seed}")
        for r in range(1, 6):
            row = [value[10 * (r - 1) + c] for c in range(1, 11)]
            print(f"row {r}: " + ", ".join(map(str, row)))
        print("stock: " + ", ".join(str(value[i]) for i in range(51, 105)))
        print(f"next proposal {proposal}")
        print(f"checksum {sum(i * value[i] for i in range(1, 105))}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Finds a winning line of play for a numbered deal and prints it as pointer clicks, for replaying a win on screen.

Usage: solve.py [GAME...] [--time SECONDS] [--stage-nodes N] [--branch K] [--first F] [--last L]
Without GAME, tries games F, F+1, ... (default from 1) until one is solved.
Every solution is replayed on a separate, straightforward model of the rules before it is printed.
"""
import heapq
import itertools
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dealcheck import deal  # noqa: E402

COLUMNS = 10
MAX_LEN = 19  # longer columns would fan out on screen, and the replay must click at fixed positions


def suit(face):
    return (face - 1) // 13


def rank(face):
    return (face - 1) % 13 + 1


def initial_state(game):
    _, value, _ = deal(game)
    cols = tuple(tuple(value[10 * (r - 1) + c] for r in range(1, 6)) for c in range(1, 11))
    stock = tuple(value[51:105])
    return cols, stock


# ---------------------------------------------------------------------------------------------------------------
# Search model: fast, with move pruning. Columns are tuples of faces, the stock is shared and indexed by position.

def natural_tail(col):
    """Length of the single-suit, rank-descending run at the end of a column (0 for an empty column)."""
    n = len(col)
    if n == 0:
        return 0
    i = n - 1
    while i > 0:
        a, b = col[i - 1], col[i]
        if (a - b) != 1 or suit(a) != suit(b):
            break
        i -= 1
    return n - i


def remove_families(cols):
    """Removes every complete King..Ace family lying at a column end, as the line of play does at once."""
    cols = list(cols)
    for c in range(COLUMNS):
        col = cols[c]
        while len(col) >= 13 and rank(col[-1]) == 1 and natural_tail(col) >= 13:
            col = col[:-13]
        cols[c] = col
    return tuple(cols)


def deal_cols(cols, stock, pos):
    cols = list(cols)
    for c in range(COLUMNS):
        if cols[c] and pos < len(stock):
            cols[c] = cols[c] + (stock[pos],)
            pos += 1
    return tuple(cols), pos


def moves(cols):
    """Yields (src, start index, dst) for the moves worth trying."""
    tails = [natural_tail(col) for col in cols]
    first_empty = next((c for c in range(COLUMNS) if not cols[c]), None)
    ends = [col[-1] if col else 0 for col in cols]
    for s in range(COLUMNS):
        col = cols[s]
        n = len(col)
        if n == 0:
            continue
        t = tails[s]
        whole_start = n - t
        for start in range(whole_start, n):
            head = col[start]
            hr = rank(head)
            partial = start > whole_start
            for d in range(COLUMNS):
                if d == s or not cols[d]:
                    continue
                e = ends[d]
                if rank(e) != hr + 1:
                    continue
                # Splitting a natural run only pays when it lands on the same suit (e.g. to complete a family).
                if partial and suit(e) != suit(head):
                    continue
                yield s, start, d
            if first_empty is not None and not partial and start > 0:
                yield s, start, first_empty


def apply_move(cols, s, start, d):
    cols = list(cols)
    run = cols[s][start:]
    cols[s] = cols[s][:start]
    cols[d] = cols[d] + run
    return tuple(cols)


W = dict(brk=3, alt=1, head=1, fam=60, emp=12, long=2, run=0.15, step=1.0)


def evaluate(cols, stock_left):
    """Higher is better: few disorderly links, long single-suit runs, empty columns, removed families, and no
    columns near the length cap."""
    cost = 0.0
    cards = 0
    empties = 0
    for col in cols:
        n = len(col)
        cards += n
        if n == 0:
            empties += 1
            continue
        cost += W["head"]
        if n > 14:
            cost += W["long"] * (n - 14)
        length = 1
        for i in range(1, n):
            a, b = col[i - 1], col[i]
            if a - b == 1 and rank(a) != 1:
                length += 1
                continue
            cost -= W["run"] * length * length
            length = 1
            cost += W["alt"] if rank(a) == rank(b) + 1 else W["brk"]
        cost -= W["run"] * length * length
    removed = (104 - cards - stock_left) // 13
    return -cost + empties * W["emp"] + removed * W["fam"]


class Search:
    def __init__(self, game, time_limit, stage_nodes, branch):
        cols, self.stock = initial_state(game)
        self.start = remove_families(cols)
        self.deadline = time.time() + time_limit
        self.stage_nodes = stage_nodes
        self.branch = branch
        self.seen = set()
        self.nodes = 0
        self.stages = 0

    def stage(self, cols, pos):
        """Best-first over moves without dealing; returns a winning path or the best pre-deal states with paths."""
        parent = {cols: None}
        depth = {cols: 0}  # shortest known path length, so that the replayed line carries fewer detours
        counter = itertools.count()
        heap = [(-evaluate(cols, len(self.stock) - pos), next(counter), cols)]
        expanded = 0
        last = pos >= len(self.stock)
        while heap and expanded < self.stage_nodes:
            _, _, cur = heapq.heappop(heap)
            expanded += 1
            for s, start, d in moves(cur):
                nc = apply_move(cur, s, start, d)
                if len(nc[d]) > MAX_LEN:
                    continue
                nc = remove_families(nc)
                known = depth.get(nc)
                if known is not None:
                    # Depths only shrink towards the root, so re-pointing a parent cannot close a cycle.
                    if depth[cur] + 1 < known:
                        depth[nc] = depth[cur] + 1
                        parent[nc] = (cur, ("M", s, start, d))
                    continue
                depth[nc] = depth[cur] + 1
                parent[nc] = (cur, ("M", s, start, d))
                if last and not any(nc):
                    return self.path(parent, nc), None
                prio = W["step"] * depth[nc] - evaluate(nc, len(self.stock) - pos)
                heapq.heappush(heap, (prio, next(counter), nc))
        self.nodes += expanded
        if last:
            return None, []
        ranked = []
        for cur in parent:
            if not any(cur):
                continue
            dealt, npos = deal_cols(cur, self.stock, pos)
            if max(len(c) for c in dealt) > MAX_LEN:
                continue
            dealt = remove_families(dealt)
            # Judge the arrangement by what the coming deal does to it, not only by how it looks before.
            value = evaluate(dealt, len(self.stock) - npos) + evaluate(cur, len(self.stock) - pos)
            ranked.append((value, cur, dealt, npos))
        ranked.sort(key=lambda t: -t[0])
        out = []
        taken = set()
        for _, cur, dealt, npos in ranked:
            if dealt in taken or (dealt, npos) in self.seen:
                continue
            taken.add(dealt)
            out.append((self.path(parent, cur) + [("D",)], dealt, npos))
            if len(out) >= self.branch:
                break
        return None, out

    @staticmethod
    def path(parent, cols):
        line = []
        while parent[cols] is not None:
            cols, act = parent[cols]
            line.append(act)
        line.reverse()
        return line

    def run(self, cols=None, pos=0):
        if cols is None:
            cols = self.start
        if time.time() > self.deadline:
            return None
        self.seen.add((cols, pos))
        self.stages += 1
        if pos >= len(self.stock) and not any(cols):
            return []
        win, candidates = self.stage(cols, pos)
        if win is not None:
            return win
        for line, dealt, npos in candidates:
            if (dealt, npos) in self.seen:
                continue
            rest = self.run(dealt, npos)
            if rest is not None:
                return line + rest
            if time.time() > self.deadline:
                return None
        return None


def solve(game, time_limit=60.0, stage_nodes=3000, branch=4):
    search = Search(game, time_limit, stage_nodes, branch)
    line = search.run()
    return line, search.nodes


# ---------------------------------------------------------------------------------------------------------------
# Replay: an independent, literal model of the rules. It checks every action and produces the clicks.

def card_xy(c, r):
    return 16 + 88 * c, 4 + 32 * r  # zero-based column and row


def click_card(cols, c, r):
    x, y = card_xy(c, r)
    if r == len(cols[c]) - 1:
        return x + 35, y + 50
    return x + 35, y + 12


def check(condition, message):
    # Not an assert: the self-check must also hold under python -O.
    if not condition:
        raise RuntimeError(f"replay failed: {message}")


def is_free(col, i):
    return all(rank(col[j]) == rank(col[j - 1]) - 1 for j in range(i + 1, len(col)))


def replay(game, line):
    """Replays the search's actions literally, asserting legality; returns the printable lines and move count."""
    cols, stock = initial_state(game)
    cols = [list(c) for c in cols]
    stock = list(stock)
    pos = 0
    out = []
    moves_made = 0
    removed_families = 0

    def remove_complete():
        nonlocal removed_families
        # Families are taken as soon as they are complete; the King is double-clicked where it lies.
        for c in range(COLUMNS):
            col = cols[c]
            while len(col) >= 13:
                fam = col[-13:]
                if not all(suit(f) == suit(fam[0]) for f in fam):
                    break
                if [rank(f) for f in fam] != list(range(13, 0, -1)):
                    break
                r = len(col) - 13
                x, y = click_card(cols, c, r)
                out.append(f"REMOVE c{c + 1}r{r + 1}  dblclick {x},{y}")
                del col[-13:]
                removed_families += 1

    remove_complete()
    for act in line:
        if act[0] == "M":
            _, s, start, d = act
            src, dst = cols[s], cols[d]
            check(s != d, "source and target must differ")
            check(0 <= start < len(src), "head card must exist")
            check(is_free(src, start), "head card must be free")
            run = src[start:]
            check(all(suit(f) == suit(run[0]) for f in run), "run must be of one suit")
            if dst:
                check(rank(dst[-1]) == rank(run[0]) + 1, "target must be one rank higher than the head")
            hx, hy = click_card(cols, s, start)
            if dst:
                tx, ty = click_card(cols, d, len(dst) - 1)
            else:
                tx, ty = 16 + 88 * d + 35, 60
            moves_made += 1
            out.append(f"MOVE {moves_made} c{s + 1}r{start + 1}->c{d + 1}  click {hx},{hy}  click {tx},{ty}")
            del src[start:]
            dst.extend(run)
        else:
            check(pos < len(stock), "stock must not be empty")
            for c in range(COLUMNS):
                if cols[c] and pos < len(stock):
                    cols[c].append(stock[pos])
                    pos += 1
            out.append("DEAL  click 930,80")
        check(max(len(c) for c in cols) <= MAX_LEN, "column longer than the screen allows")
        remove_complete()
    check(pos == len(stock) and not any(cols) and removed_families == 8, "line must end in a win")
    return out, moves_made


def main(argv):
    args = argv[1:]
    opts = {"--time": 90.0, "--stage-nodes": 3000, "--branch": 4, "--first": 1, "--last": 10_000}
    games = []
    i = 0
    while i < len(args):
        if args[i] in opts:
            opts[args[i]] = type(opts[args[i]])(args[i + 1])
            i += 2
        else:
            games.append(int(args[i]))
            i += 1
    explicit = bool(games)
    if not games:
        games = range(opts["--first"], opts["--last"] + 1)
    for game in games:
        t0 = time.time()
        line, nodes = solve(game, opts["--time"], opts["--stage-nodes"], opts["--branch"])
        elapsed = time.time() - t0
        if line is None:
            print(f"game {game}: not solved ({nodes} nodes, {elapsed:.1f} s)", file=sys.stderr, flush=True)
            continue
        out, moves_made = replay(game, line)
        print(f"GAME {game}  (solved in {elapsed:.1f} s, {nodes} nodes)")
        for text in out:
            print(text)
        print(f"WON game {game} in {moves_made} moves", flush=True)
        if not explicit:
            return 0
    return 0 if explicit else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

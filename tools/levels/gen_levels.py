#!/usr/bin/env python3
"""Writes Vantrel's campaign: assets/Level/1.json .. 55.json and tools/levels/CAMPAIGN.md.

The campaign is data in this file: one entry per level with an ASCII board, the
spawned colours, the limit and the goal. Run it from anywhere:

    python3 tools/levels/gen_levels.py [--force | --check]

The output depends on nothing but this file and the kind tables in assets/CSV,
so a re-run gives byte-identical files. After writing, every level file is
checked again from disk by check_levels.py.

The shipped levels were tuned by tune_levels.py after they were generated, so a
run that would change them writes nothing unless given --force; re-tune after
such a run. CAMPAIGN.md is written from the level files as they are.

Every level starts from a preset first board without matches (so no level is won before the first
move), drawn from a seed of the level number; on the first levels it holds a pattern whose obvious
swap makes a special piece (TEACH). Refills stay random.

Board maps, one character per cell, rows from the top:
    .  plain tile, random piece          x  hole
    j  jelly D, random piece             J  jelly D2, random piece
    c  crate T      C  crate T2          i  ice Q          r  rock R
Overlay maps (optional, same shape):
    .  no overlay   l  lock L   L  lock L2
    1..9  sending end (P1) of transfer pair n
    a..i  receiving end (P2) of transfer pair 1..9
"""

import argparse
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep tools/levels free of caches

import check_levels  # noqa: E402  (validates the written files independently)

LEVEL_COUNT = 55
COLOURS = "ABCDEF"

BASE_CELLS = {
    # char: (tile key, piece key)
    ".": ("S", "@"),
    "x": ("X", "@"),
    "j": ("D", "@"),
    "J": ("D2", "@"),
    "c": ("S", "T"),
    "C": ("S", "T2"),
    "i": ("S", "Q"),
    "r": ("S", "R"),
}
LOCKS = {"l": "L", "L": "L2"}
SENDERS = {str(n): n for n in range(1, 10)}
RECEIVERS = {chr(ord("a") + n - 1): n for n in range(1, 10)}

# ---------------------------------------------------------------------------
# Board shapes

def full(rows, cols):
    return ["." * cols for _ in range(rows)]


FULL = full(9, 9)

DIAMOND = [
    "xxx...xxx",
    "xx.....xx",
    "x.......x",
    ".........",
    ".........",
    ".........",
    "x.......x",
    "xx.....xx",
    "xxx...xxx",
]

# The lower half widens again: its outer cells are fed by diagonal slides.
HOURGLASS = [
    ".........",
    "x.......x",
    "xx.....xx",
    "xxx...xxx",
    "xxx...xxx",
    "xx.....xx",
    "x.......x",
    ".........",
    ".........",
]

OCTAGON = [
    "xx.....xx",
    "x.......x",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    "x.......x",
    "xx.....xx",
]

# Arm tops in the outer columns get no piece from above: a transfer feeds them.
CROSS = [
    "xx.....xx",
    "xx.....xx",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    "xx.....xx",
    "xx.....xx",
]
CROSS_PIPES = [
    ".........",
    ".........",
    "a.......b",
    ".........",
    ".........",
    ".........",
    ".........",
    ".........",
    "..1...2..",
]

TOWER = full(9, 7)

# ---------------------------------------------------------------------------
# The campaign

ALL = "all"  # goal count: every such obstacle or jelly layer on the board


def lvl(name, board, colours, limit, goal, top=None, timed=False):
    return {
        "name": name,
        "board": board,
        "top": top,
        "colours": colours,
        "timed": timed,
        "limit": limit,
        "goal": goal,
    }


def score(n):
    return ("score", n)


def collect(**counts):
    return ("collect", counts)


def tiles(**counts):
    # No counts: clear every jelly layer.
    return ("tiles", counts or {"D": ALL, "D2": ALL})


CAMPAIGN = [
    # 1-5: score goals on the full board.
    lvl("First Light", FULL, "ABCE", 20, score(1500)),
    lvl("Easy Rows", FULL, "ABCE", 20, score(1900)),
    lvl("Chain Reaction", FULL, "ABCE", 20, score(2200)),
    lvl("Five Colours", FULL, "ABCEF", 22, score(2200)),
    lvl("Warm-up Done", FULL, "ABCDE", 22, score(2400)),
    # 6-10: collect colours.
    lvl("Red Harvest", FULL, "ABCE", 22, collect(A=18)),
    lvl("Two Baskets", FULL, "ABCE", 22, collect(A=15, E=15)),
    lvl("Green Leaves", FULL, "ABCDE", 24, collect(D=17)),
    lvl("Orange and Gold", FULL, "ABCDF", 26, collect(B=14, C=14)),
    lvl("Three of a Kind", FULL, "ABCEF", 26, collect(A=13, B=13, F=13)),
    # 11-14: smaller boards and holes.
    lvl("Smaller Garden", full(8, 8), "ABCEF", 20, score(1900)),
    lvl("Wide Strip", full(7, 9), "ABCDE", 24, collect(C=12, E=12)),
    lvl("Diamond", DIAMOND, "ABCEF", 22, score(2200)),
    lvl("Hourglass", HOURGLASS, "ABCDF", 24, collect(A=12, D=12)),
    # 15-18: timed score goals.
    lvl("Against the Clock", FULL, "ABCE", 120, score(4000), timed=True),
    lvl("Quick Hands", FULL, "ABCDE", 110, score(3100), timed=True),
    lvl("Octagon Rush", OCTAGON, "ABCDF", 100, score(2800), timed=True),
    lvl("Tower Sprint", TOWER, "ABCEF", 90, score(2600), timed=True),
    # 19-24: jelly, no green.
    lvl("Jelly Square", [
        ".........",
        ".........",
        "..jjjjj..",
        "..jjjjj..",
        "..jjjjj..",
        ".........",
        ".........",
        ".........",
        ".........",
    ], "ABCE", 22, tiles()),
    lvl("Jelly Stripes", [
        ".........",
        "jjjjjjjjj",
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
        "jjjjjjjjj",
        ".........",
    ], "ABCE", 24, tiles()),
    lvl("Jelly Ring", [
        "xx.....xx",
        "x.......x",
        ".jjjjjjj.",
        ".j.....j.",
        ".j.....j.",
        ".j.....j.",
        ".jjjjjjj.",
        "x.......x",
        "xx.....xx",
    ], "ABCEF", 22, tiles()),
    lvl("Double Jelly", [
        ".........",
        ".........",
        ".........",
        "...JJJ...",
        "...JJJ...",
        "...JJJ...",
        ".........",
        ".........",
        ".........",
    ], "ABCE", 25, tiles()),
    lvl("Layer Cake", [
        ".........",
        ".........",
        "..jjjjj..",
        "..jJJJj..",
        "..jJJJj..",
        "..jJJJj..",
        "..jjjjj..",
        ".........",
        ".........",
    ], "ABCEF", 32, tiles()),
    lvl("Jelly Diamond", [
        "xxx...xxx",
        "xx.....xx",
        "x..jjj..x",
        "..jJJJj..",
        "..jJ.Jj..",
        "..jJJJj..",
        "x..jjj..x",
        "xx.....xx",
        "xxx...xxx",
    ], "ABCEF", 26, tiles()),
    # 25-30: crates, banded crates, ice, rocks.
    lvl("Crates", [
        ".........",
        ".........",
        ".c.....c.",
        "...c.c...",
        ".cc...cc.",
        "...c.c...",
        ".........",
        ".........",
        ".........",
    ], "ABCE", 21, collect(T=ALL)),
    lvl("Crate Yard", [
        ".........",
        ".........",
        "c.c...c.c",
        ".........",
        ".cc...cc.",
        ".........",
        "...c.c...",
        ".........",
        ".........",
    ], "ABCEF", 28, collect(T=ALL, B=14)),
    lvl("Banded Crates", [
        ".........",
        ".........",
        "..C...C..",
        ".........",
        "C..C.C..C",
        ".........",
        "..C...C..",
        ".........",
        ".........",
    ], "ABCE", 29, collect(T2=ALL, T=ALL)),
    lvl("Ice Age", [
        ".........",
        ".i..i..i.",
        ".........",
        "i..i.i..i",
        ".........",
        "..i...i..",
        ".........",
        "i...i...i",
        ".........",
    ], "ABCE", 20, collect(Q=ALL)),
    lvl("Rock Garden", [
        ".........",
        ".........",
        ".r.....r.",
        "...c.c...",
        "..c.r.c..",
        "...c.c...",
        ".r.....r.",
        ".........",
        ".........",
    ], "ABCDE", 26, collect(T=ALL, D=13)),
    lvl("Mixed Cargo", [
        "..i...i..",
        "i.......i",
        "r..C.C..r",
        ".........",
        ".C..r..C.",
        ".........",
        "r..C.C..r",
        ".........",
        ".........",
    ], "ABCEF", 24, collect(T2=ALL, T=ALL, Q=ALL)),
    # 31-36: locks.
    lvl("Chains", FULL, "ABCE", 20, score(2200), top=[
        ".........",
        ".........",
        ".l.....l.",
        "..l...l..",
        "...lll...",
        "..l...l..",
        ".l.....l.",
        ".........",
        ".........",
    ]),
    lvl("Locked Colours", FULL, "ABCEF", 24, collect(A=12, E=12), top=[
        ".........",
        ".........",
        ".........",
        "l.l.l.l.l",
        ".........",
        "l.l.l.l.l",
        ".........",
        "..lllll..",
        ".........",
    ]),
    lvl("Double Chains", FULL, "ABCDE", 22, score(2200), top=[
        ".........",
        ".........",
        "..L...L..",
        ".l.l.l.l.",
        "L...L...L",
        ".l.l.l.l.",
        "..L...L..",
        ".........",
        ".........",
    ]),
    lvl("Chained Corners", full(8, 8), "ABCDF", 26, collect(C=11, F=11), top=[
        "LL....LL",
        "LL....LL",
        "........",
        "...ll...",
        "...ll...",
        "........",
        "LL....LL",
        "LL....LL",
    ]),
    lvl("Chain Diamond", DIAMOND, "ABCDE", 26, collect(B=11, D=11), top=[
        ".........",
        "...LLL...",
        "..L...L..",
        ".L.....L.",
        ".L..l..L.",
        ".L.....L.",
        "..L...L..",
        "...LLL...",
        ".........",
    ]),
    lvl("Vault", FULL, "ABCEF", 28, collect(A=12, B=12, C=12), top=[
        ".........",
        ".........",
        ".lllllll.",
        ".lLLLLLl.",
        ".lLLLLLl.",
        ".lLLLLLl.",
        ".lllllll.",
        ".........",
        ".........",
    ]),
    # 37-41: transfers feed regions that holes cut off from the top.
    lvl("First Pipes", [
        ".........",
        ".........",
        ".........",
        ".........",
        "xx.....xx",
        ".........",
        ".........",
        ".........",
        ".........",
    ], "ABCE", 22, score(2600), top=[
        ".........",
        ".........",
        ".........",
        "1.......2",
        ".........",
        "a.......b",
        ".........",
        ".........",
        ".........",
    ]),
    lvl("Split Board", [
        ".........",
        ".........",
        ".........",
        "xx.xxx.xx",
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
    ], "ABCEF", 24, collect(C=13, E=13), top=[
        ".........",
        ".........",
        "1...2...3",
        ".........",
        "a...b...c",
        ".........",
        ".........",
        ".........",
        ".........",
    ]),
    lvl("Crossroads", CROSS, "ABCEF", 24, collect(A=12, F=12), top=CROSS_PIPES),
    lvl("Waterfall", [
        ".........",
        ".........",
        ".........",
        "xxx......",
        ".........",
        "......xxx",
        ".........",
        ".........",
        ".........",
    ], "ABCDE", 24, score(2700), top=[
        ".........",
        ".........",
        "12.......",
        ".........",
        "ab.....34",
        ".........",
        ".......cd",
        ".........",
        ".........",
    ]),
    lvl("Jelly Basement", [
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
        "xxx...xxx",
        "jjjjjjjjj",
        "jjjjjjjjj",
        "jjjjjjjjj",
    ], "ABCE", 25, tiles(), top=[
        ".........",
        ".........",
        ".........",
        ".........",
        "12.....34",
        ".........",
        "ab.....cd",
        ".........",
        ".........",
    ]),
    # 42-55: mixes; more colours, tighter limits, a few timed.
    lvl("Crate Jelly", [
        ".........",
        ".........",
        "jjjjjjjjj",
        ".c.c.c.c.",
        "jjjjjjjjj",
        ".........",
        "c.c...c.c",
        "jjjjjjjjj",
        ".........",
    ], "ABCEF", 26, tiles()),
    lvl("Frozen Locks", [
        "..i...i..",
        ".........",
        "i...i...i",
        ".........",
        "..i...i..",
        ".........",
        ".........",
        ".........",
        ".........",
    ], "ABCDE", 27, collect(Q=ALL, A=14), top=[
        ".........",
        ".........",
        ".........",
        "ll.....ll",
        ".........",
        "..lllll..",
        ".........",
        "l.l...l.l",
        ".........",
    ]),
    lvl("Jelly Sprint", [
        "xx.....xx",
        "x.......x",
        "...jjj...",
        "..jJJJj..",
        "..jJJJj..",
        "..jJJJj..",
        "...jjj...",
        "x.......x",
        "xx.....xx",
    ], "ABCEF", 100, tiles(), timed=True),
    lvl("Rocky Pipes", [
        ".........",
        ".........",
        "..r...r..",
        ".........",
        "xxx.r.xxx",
        ".........",
        "..r...r..",
        ".........",
        ".........",
    ], "ABCDF", 24, score(2900), top=[
        ".........",
        ".........",
        ".........",
        "12.....34",
        ".........",
        "ab.....cd",
        ".........",
        ".........",
        ".........",
    ]),
    lvl("Locked Jelly", [
        "xxx...xxx",
        "xx.....xx",
        "x.jjjjj.x",
        ".jjJJJjj.",
        ".jJJJJJj.",
        ".jjJJJjj.",
        "x.jjjjj.x",
        "xx.....xx",
        "xxx...xxx",
    ], "ABCEF", 28, tiles(), top=[
        ".........",
        ".........",
        "..l...l..",
        "....l....",
        "...l.l...",
        "....l....",
        "..l...l..",
        ".........",
        ".........",
    ]),
    lvl("Storehouse", [
        ".........",
        ".........",
        "C.C...C.C",
        ".........",
        ".cC...Cc.",
        ".........",
        "C.C...C.C",
        ".........",
        ".........",
    ], "ABCDEF", 27, collect(T2=ALL, T=ALL), top=[
        ".........",
        ".........",
        ".........",
        ".L.....L.",
        "...LLL...",
        ".L.....L.",
        ".........",
        ".........",
        ".........",
    ]),
    lvl("Rush Hour", OCTAGON, "ABCDEF", 100, score(2800), timed=True),
    lvl("Frozen Cross", [
        "xx.i.i.xx",
        "xx.....xx",
        ".........",
        "...i.i...",
        ".........",
        ".........",
        ".........",
        "xx.....xx",
        "xx.....xx",
    ], "ABCDE", 28, collect(Q=ALL, B=16), top=CROSS_PIPES),
    lvl("Fortress", [
        ".........",
        ".r.....r.",
        "...C.C...",
        "..C...C..",
        "..r.C.r..",
        "..C...C..",
        "...C.C...",
        ".r.....r.",
        ".........",
    ], "ABCEF", 26, collect(T2=ALL, T=ALL)),
    lvl("Deep Jelly", [
        ".........",
        "x.......x",
        "xx.....xx",
        "xxx...xxx",
        "xxxjjjxxx",
        "xxJJJJJxx",
        "xJJjjjJJx",
        "JJjjjjjJJ",
        "JJJJJJJJJ",
    ], "ABCEF", 32, tiles(), top=[
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
        ".........",
        "..l...l..",
        "...l.l...",
        ".........",
    ]),
    lvl("Blitz", [
        ".......",
        ".C...C.",
        "..c.c..",
        "...C...",
        "..c.c..",
        ".C...C.",
        ".......",
    ], "ABCEF", 60, collect(T2=ALL, T=ALL), timed=True),
    lvl("Labyrinth", [
        ".........",
        ".........",
        "x.xx.xx.x",
        "jjjjjjjjj",
        "jj.....jj",
        "xxx...xxx",
        "jjjjjjjjj",
        "jJjJjJjJj",
        "jjjjjjjjj",
    ], "ABCEF", 27, tiles(), top=[
        ".........",
        ".........",
        ".........",
        ".........",
        "12.....34",
        ".........",
        "ab.....cd",
        "...l.l...",
        ".........",
    ]),
    lvl("Six Colours", [
        "..i...i..",
        "i.......i",
        ".c.....c.",
        "...c.c...",
        ".........",
        "...c.c...",
        ".c.....c.",
        ".........",
        ".........",
    ], "ABCDEF", 28, collect(A=12, B=12, T=ALL, Q=ALL)),
    lvl("Grand Finale", [
        ".........",
        "..C...C..",
        "jjjjrjjjj",
        "jJJJjJJJj",
        "xxxjjjxxx",
        "JJJJJJJJJ",
        "jJc.J.cJj",
        "jJJJJJJJj",
        "jjjjjjjjj",
    ], "ABCEF", 37, tiles(), top=[
        ".........",
        ".........",
        ".........",
        "12.....34",
        ".........",
        "ab.....cd",
        ".L.....L.",
        "..l...l..",
        ".........",
    ]),
]

# The designed curve: each level's role and the human stand-in's win rate it aims at (low, high).
# Bands: a tutorial nearly everyone passes, a first hard level at 10, then about one hard level in
# five with relief after it, levels that bring something new kept easy, and a finale.
BANDS = [
    # (first, last, role, low, high)
    (1, 3, "tutorial", 0.97, 1.00),
    (4, 9, "early", 0.88, 0.95),
    (10, 10, "hard", 0.55, 0.65),
    (11, 30, "normal", 0.70, 0.80),
    (11, 30, "hard", 0.35, 0.45),
    (11, 30, "new", 0.88, 1.00),
    (31, 50, "normal", 0.55, 0.70),
    (31, 50, "hard", 0.25, 0.35),
    (51, 54, "late", 0.45, 0.60),
    (55, 55, "finale", 0.15, 0.25),
]
HARD = {10, 14, 18, 24, 30, 35, 40, 45, 50}
# Levels 11-30 that bring a new kind of board or piece: holes, the clock, jelly, double jelly, crates,
# banded crates, ice, rocks.
NEW = {13, 15, 19, 22, 25, 27, 28, 29}
# The share of wins on which the star bar and the win dialog must agree, before the star shares count.
STAR_AGREEMENT = 0.95
# The star shares of wins (one, two, three stars) move from the first level's to the last one's.
FIRST_STAR_SHARE, LAST_STAR_SHARE = (0.30, 0.40, 0.30), (0.55, 0.30, 0.15)
# What a preset first board teaches: the first obvious swap makes that special piece.
TEACH = {1: "row", 2: "column", 3: "row", 4: "bomb", 5: "ball"}
TEACH_TEXT = {"row": "line clearer (four in a row)", "column": "line clearer (four in a column)",
              "bomb": "area clearer (crossing lines)", "ball": "colour clearer (five in a row)"}


def role(number):
    """The level's role in the curve and its band: (role, low, high)."""
    kind = "hard" if number in HARD else "new" if number in NEW else "normal"
    fits = [b for b in BANDS if b[0] <= number <= b[1]]
    band = next((b for b in fits if b[2] == kind), fits[0])
    return band[2], band[3], band[4]


def star_share(number):
    t = (number - 1) / float(LEVEL_COUNT - 1)
    return tuple(a + (b - a) * t for a, b in zip(FIRST_STAR_SHARE, LAST_STAR_SHARE))


# ---------------------------------------------------------------------------
# Kind tables (read from the game's own CSV files, so keys and flags agree)

def read_table(path):
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    assert "\r" not in text, path + ": CR line ends"
    lines = [line for line in text.split("\n") if line]
    names = lines[1].split(",")
    rows = {}
    for line in lines[2:]:
        cells = line.split(",")
        row = {}
        for i, name in enumerate(names):
            row.setdefault(name, cells[i] if i < len(cells) else "")
        rows.setdefault(row["key"], row)
    return rows


def load_tables():
    csv = os.path.join(ROOT, "assets", "CSV")
    return {
        "obj": read_table(os.path.join(csv, "GameObj.csv")),
        "sub": read_table(os.path.join(csv, "GameSub.csv")),
        "top": read_table(os.path.join(csv, "GameTop.csv")),
    }


def flag(row, column):
    return row.get(column, "") == "Y"


# ---------------------------------------------------------------------------
# Board model

class Board:
    def __init__(self, entry, tables):
        self.tables = tables
        rows = [r.replace(" ", "") for r in entry["board"]]
        self.rows, self.cols = len(rows), len(rows[0])
        top = [r.replace(" ", "") for r in (entry["top"] or ["." * self.cols] * self.rows)]
        assert all(len(r) == self.cols for r in rows), "ragged board map"
        assert len(top) == self.rows and all(len(r) == self.cols for r in top), "overlay map shape"
        # cell: [tile, piece, overlay, transfer]
        self.cells = []
        for r in range(self.rows):
            line = []
            for c in range(self.cols):
                tile, piece = BASE_CELLS[rows[r][c]]
                t = top[r][c]
                overlay, transfer = "@", 0
                if t in LOCKS:
                    overlay = LOCKS[t]
                elif t in SENDERS:
                    overlay, transfer = "P1", SENDERS[t]
                elif t in RECEIVERS:
                    overlay, transfer = "P2", RECEIVERS[t]
                else:
                    assert t == ".", "unknown overlay char " + t
                line.append([tile, piece, overlay, transfer])
            self.cells.append(line)

    @classmethod
    def from_level(cls, data, tables):
        """The board of a level file as it is, for the campaign table."""
        board = cls.__new__(cls)
        board.tables = tables
        layers = data["board"]
        size = layers["visibleSize"]
        board.rows, board.cols = size["height"], size["width"]
        field = lambda cell_id, i: (cell_id.split("#") + [""] * 4)[i]  # noqa: E731
        board.cells = [[[field(layers["tiles"][r][c], 0), field(layers["pieces"][r][c], 0),
                         field(layers["subjoin"][r][c], 0), int(field(layers["subjoin"][r][c], 2) or 0)]
                        for c in range(board.cols)] for r in range(board.rows)]
        return board

    def all_cells(self):
        for r in range(self.rows):
            for c in range(self.cols):
                yield r, c, self.cells[r][c]

    def inside(self, r, c):
        return 0 <= r < self.rows and 0 <= c < self.cols

    def hole(self, r, c):
        return flag(self.tables["sub"][self.cells[r][c][0]], "isnull")

    def count(self, layer, key):
        return sum(1 for _, _, cell in self.all_cells() if cell[layer] == key)

    def playable(self):
        return sum(1 for r, c, _ in self.all_cells() if not self.hole(r, c))

    def fillable(self, cleared=(), transfers=True):
        """Cells that gravity, refill, slides or transfers can ever put a piece into.

        Pieces that do not fall stand still; `cleared` lists such cells whose
        piece has already been removed (a crate that was broken)."""
        obj, sub, top = self.tables["obj"], self.tables["sub"], self.tables["top"]

        def movable(r, c):
            tile, piece = self.cells[r][c][0], self.cells[r][c][1]
            if not flag(sub[tile], "ismovedown"):
                return False
            return piece == "@" or (r, c) in cleared or flag(obj[piece], "iscanmovedown")

        def function(r, c):
            o = self.cells[r][c][2]
            if o == "@" or (not transfers and o in ("P1", "P2")):
                return ""
            return top[o]["function"]

        senders = {cell[3]: (r, c) for r, c, cell in self.all_cells() if function(r, c) == "1"}
        filled = set()
        changed = True
        while changed:
            changed = False
            for r, c, cell in self.all_cells():
                if (r, c) in filled or not movable(r, c):
                    continue
                ok = all(movable(rr, c) and function(rr, c) != "2" for rr in range(r + 1))
                if not ok and r > 0 and movable(r - 1, c):
                    ok = (r - 1, c) in filled
                elif not ok and r > 0 and function(r - 1, c) != "2":
                    ok = any(self.inside(r - 1, cc) and movable(r - 1, cc) and (r - 1, cc) in filled
                             for cc in (c - 1, c + 1))
                if not ok and function(r, c) == "2":
                    ok = senders.get(cell[3]) in filled
                if ok:
                    filled.add((r, c))
                    changed = True
        targets = {(r, c) for r, c, _ in self.all_cells() if movable(r, c)}
        return filled, targets

    def in_line_of_three(self, r, c):
        """True when some row or column run of three cells through (r, c) can hold
        matchable pieces (no hole, no rock)."""
        def open_cell(rr, cc):
            if not self.inside(rr, cc) or self.hole(rr, cc):
                return False
            piece = self.cells[rr][cc][1]
            return piece == "@" or flag(self.tables["obj"][piece], "removebyskill")

        for dr, dc in ((0, 1), (1, 0)):
            for start in (-2, -1, 0):
                if all(open_cell(r + (start + k) * dr, c + (start + k) * dc) for k in range(3)):
                    return True
        return False


# ---------------------------------------------------------------------------
# Preset first boards. A random first board can hold matches of its own, and on a level with a small
# goal they can meet it before the player touches anything; every level therefore starts from a preset
# board with no match on it. Refills stay random.

def colour_cells(board):
    """Cells that start with a colour piece: playable, no fixed piece."""
    return [(r, c) for r, c, cell in board.all_cells() if not board.hole(r, c) and cell[1] == "@"]


def run_through(grid, r, c, dr, dc):
    """Length of the line of grid[r, c]'s colour through (r, c) along (dr, dc)."""
    colour, n = grid.get((r, c)), 1
    if not colour:
        return 0
    for sign in (1, -1):
        k = 1
        while grid.get((r + sign * k * dr, c + sign * k * dc)) == colour:
            n, k = n + 1, k + 1
    return n


def has_match(grid):
    return any(run_through(grid, r, c, 0, 1) >= 3 or run_through(grid, r, c, 1, 0) >= 3 for r, c in grid)


def swap_lines(grid, a, b):
    """The lines (horizontal, vertical) through a after swapping the pieces at a and b, and whether any
    match is made (through a or b)."""
    g = dict(grid)
    g[a], g[b] = grid[b], grid[a]
    lines = (run_through(g, a[0], a[1], 0, 1), run_through(g, a[0], a[1], 1, 0))
    other = (run_through(g, b[0], b[1], 0, 1), run_through(g, b[0], b[1], 1, 0))
    return lines, max(lines + other) >= 3


def matching_swaps(board, grid):
    free = {p for p in grid if board.cells[p[0]][p[1]][2] not in LOCKS.values()}
    return [(a, b) for a in sorted(free) for b in ((a[0], a[1] + 1), (a[0] + 1, a[1]))
            if b in free and grid[a] != grid[b] and swap_lines(grid, a, b)[1]]


def teach_pattern(kind, board, colour):
    """Fixed cells of a teaching pattern at the board's centre, the swap that makes the special piece
    and the lines (horizontal, vertical) it makes through the swap's first cell."""
    r, c = board.rows // 2, board.cols // 2
    if kind == "row":
        cells, lines = [(r, c - 2), (r, c - 1), (r, c + 1), (r + 1, c)], (4, 1)
    elif kind == "column":
        cells, lines = [(r - 2, c), (r - 1, c), (r + 1, c), (r, c + 1)], (1, 4)
    elif kind == "bomb":
        cells, lines = [(r, c - 2), (r, c - 1), (r - 2, c), (r - 1, c), (r + 1, c)], (3, 3)
    else:
        cells, lines = [(r, c - 2), (r, c - 1), (r, c + 1), (r, c + 2), (r + 1, c)], (5, 1)
    swap = ((r, c), (r, c + 1) if kind == "column" else (r + 1, c))
    return {p: colour for p in cells}, swap, lines


def preset_board(number, entry, board):
    """A first board without matches: a colour per cell, row by row, that makes no line of three with
    what stands already, around the level's teaching pattern if it has one. Of a few tries, the one with
    the fewest other matching swaps, so that the taught swap is the obvious one."""
    rng = random.Random(number)
    colours = entry["colours"]
    cells = colour_cells(board)
    fixed, swap, lines = {}, None, None
    if number in TEACH:
        fixed, swap, lines = teach_pattern(TEACH[number], board, colours[0])
    best = None
    for _ in range(200 if fixed else 20):
        grid = {p: fixed[p] for p in cells if p in fixed}
        for r, c in cells:
            if (r, c) in fixed:
                continue
            choices = []
            for k in colours:
                grid[r, c] = k
                if run_through(grid, r, c, 0, 1) < 3 and run_through(grid, r, c, 1, 0) < 3:
                    choices.append(k)
            del grid[r, c]
            if not choices:
                break
            grid[r, c] = rng.choice(choices)
        if len(grid) < len(cells) or has_match(grid):
            continue
        moves = matching_swaps(board, grid)
        if not moves or (swap and (swap not in moves or swap_lines(grid, *swap)[0] != lines)):
            continue
        if best is None or len(moves) < len(best[1]):
            best = (grid, moves)
        if not fixed:
            break
    assert best, "level %d: no preset first board found" % number
    return best[0]


# ---------------------------------------------------------------------------
# Player model for limits and stars. Rough guesses; the simulator measures the
# real rates and replaces them.

POINTS_PER_MOVE = {3: 280, 4: 220, 5: 180, 6: 150}
CLEARED_PER_MOVE = {3: 7.0, 4: 5.5, 5: 4.6, 6: 4.0}
# Hits per move on jelly or obstacles (each goal event counts, so a D2 cell is two
# hits): a base rate for aiming at them plus a share that grows with how much of
# the board they cover.
JELLY_HITS = (1.2, 2.0)
OBSTACLE_HITS = (0.6, 4.0)
ENDGAME_MOVES = 2.0  # the last few obstacles or jelly cells are hard to reach
SECONDS_PER_MOVE = 3.5
BONUS_PER_LEFT = 300  # end bonus per move (per three seconds) left
BONUS_PIECE = 350  # a bonus column clear and what it shakes loose


def model(board, entry, goal):
    n = len(entry["colours"])
    cells = board.playable()
    blocked = sum(1 for _, _, cell in board.all_cells() if cell[1] != "@" or cell[2] in ("L", "L2"))
    factor = (0.6 + 0.4 * cells / 81.0) * (1.0 - 0.5 * blocked / cells)
    ppm = POINTS_PER_MOVE[n] * factor
    kind, counts = goal
    if kind == "score":
        moves = counts / ppm + 0.5
    else:
        jelly = board.count(0, "D") + board.count(0, "D2")
        obstacles = board.count(1, "T") + board.count(1, "T2") + board.count(1, "Q")
        jelly_rate = JELLY_HITS[0] + JELLY_HITS[1] * jelly / cells
        obstacle_rate = OBSTACLE_HITS[0] + OBSTACLE_HITS[1] * obstacles / cells
        groups = []
        hits = 0.0
        for name, count in counts.items():
            if kind == "collect" and name in COLOURS:
                rate = CLEARED_PER_MOVE[n] / n * factor * (1.25 if len(counts) == 1 else 1.0)
                groups.append(count / rate)
            else:
                hits += count / (jelly_rate if kind == "tiles" else obstacle_rate)
        if hits:
            groups.append(hits + ENDGAME_MOVES)
        moves = max(groups) * (1.0 + 0.1 * (len(groups) - 1))
    need = moves * SECONDS_PER_MOVE if entry["timed"] else moves
    at_goal = counts + ppm / 2 if kind == "score" else ppm * moves
    return {"ppm": ppm, "need": need, "slack": entry["limit"] / need, "at_goal": at_goal}


def bonus_steps(left, timed):
    """The end bonus's steps for the moves (seconds) left at the win: (points, pieces taken) each."""
    m, steps = int(left), []
    while m > 0:
        if timed:
            points = (m // 3) * BONUS_PER_LEFT
            taken, m = (3, m - 9) if m > 8 else (2, m - 6) if m >= 6 else (1, m - 3) if m >= 3 else (0, 0)
        else:
            points = m * BONUS_PER_LEFT
            taken, m = (3, m - 3) if m > 2 else (m, 0)
        steps.append((points, taken))
    return steps


def move_bonus(left, timed):
    """Points the end bonus adds for the moves (seconds) left. They go to the score label, not through
    the score event, so the HUD's star bar never counts them; the win dialog does."""
    return sum(points for points, _ in bonus_steps(left, timed))


BAR_FILLS = (30, 50, 70)  # percent of the star bar's fill at which its stars light; 70 is the third threshold
WON = 1  # a report's outcome of a won game


def bar_stars(score, left, timed, third):
    """Stars the HUD's bar shows when the win dialog opens, for a win with this total score and these
    moves (seconds) left at the win: its fill is the score less the end bonus's move points, over
    (third / 70). (A star lights on the score event after the fill reaches its mark, so a mark reached by
    the very last event stays dark: rare, and left out.)"""
    d = third // 70 or 50
    fill = score - move_bonus(left, timed)
    return sum(1 for f in BAR_FILLS if fill >= f * d)


def dialog_stars(score, stars):
    """Stars the win dialog awards: one per threshold the score is strictly above, at least one."""
    return max(1, sum(1 for s in stars if score > s))


def agreement(wins, stars, timed):
    """The share of wins, (score, left) each, on which the bar and the dialog show the same stars."""
    return sum(1 for v, left in wins if bar_stars(v, left, timed, stars[2]) == dialog_stars(v, stars)) / float(
        len(wins))


def wins_of(run):
    """A report run's wins as (score, moves or seconds left), and whether the level is timed."""
    return [(g[2], g[3]) for g in run["results"] if g[1] == WON], run.get("limit") == "seconds"


def end_bonus(left, timed):
    """The whole end bonus as the generator guesses it: the move points and the pieces' line clears."""
    return sum(points + taken * BONUS_PIECE for points, taken in bonus_steps(left, timed))


def round_to(value, step=100):
    return int(round(value / step)) * step


def stars(entry, goal, est):
    timed = entry["timed"]
    left = max(0.0, entry["limit"] - est["need"])
    at_goal = est["at_goal"]
    if goal[0] == "score":
        one = int(goal[1] * 0.95) // 100 * 100
    else:
        one = int(at_goal * 0.7) // 100 * 100
    two = max(one + 200, round_to(at_goal + 0.8 * end_bonus(left, timed)))
    three = max(two + 300, round_to(at_goal + end_bonus(left + 0.15 * entry["limit"], timed)))
    # At the star bar's marks (3 : 5 : 7), the first no higher than a pass score.
    d = max(1, min(three // 70, one // 30))
    return 30 * d, 50 * d, 70 * d


# ---------------------------------------------------------------------------
# Level building and its rules

def resolve_goal(board, entry):
    kind, counts = entry["goal"]
    if kind == "score":
        return ("score", counts)
    out = {}
    for name, count in counts.items():
        if count == ALL:
            if name in ("T", "D"):
                count = board.count(1 if name == "T" else 0, name) + board.count(
                    1 if name == "T" else 0, name + "2")
            else:
                count = board.count(0 if name == "D2" else 1, name)
        if count:
            out[name] = count
    return (kind, out)


def check_rules(number, entry, board, goal):
    where = "level %d: " % number
    tables = board.tables
    colours = entry["colours"]
    assert 5 <= board.rows <= 9 and 5 <= board.cols <= 9, where + "board size"
    assert 3 <= len(colours) <= 6 and all(k in COLOURS for k in colours), where + "colours"
    assert len(set(colours)) == len(colours) and "".join(sorted(colours)) == colours, where + "colour list"
    if entry["timed"]:
        assert 60 <= entry["limit"] <= 180, where + "seconds"
    else:
        assert 10 <= entry["limit"] <= 50, where + "moves"

    for r, c, (tile, piece, overlay, transfer) in board.all_cells():
        at = where + "cell (%d,%d): " % (r, c)
        assert tile in tables["sub"], at + "tile key"
        assert piece == "@" or piece in tables["obj"], at + "piece key"
        assert overlay == "@" or overlay in tables["top"], at + "overlay key"
        assert piece not in ("D2", "G") and piece not in COLOURS, at + "placed piece"
        if board.hole(r, c):
            assert piece == "@" and overlay == "@", at + "hole with content"
        if overlay != "@":
            assert piece == "@", at + "overlay over an obstacle"
        assert (overlay in ("P1", "P2")) == (transfer != 0), at + "transfer number"

    jelly = board.count(0, "D") + board.count(0, "D2")
    if jelly:
        assert "D" not in colours, where + "green spawns on a jelly board"
        for r, c, cell in board.all_cells():
            if cell[0] in ("D", "D2"):
                assert cell[1] == "@", where + "jelly under an obstacle"
                assert board.in_line_of_three(r, c), where + "jelly at (%d,%d) can never be matched" % (r, c)

    for r, c, cell in board.all_cells():
        if cell[1] in ("T", "T2"):
            assert any(board.inside(r + dr, c + dc) and not board.hole(r + dr, c + dc)
                       and board.cells[r + dr][c + dc][1] in ("@", "T", "T2", "Q")
                       and board.in_line_of_three(r + dr, c + dc)
                       for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))), \
                where + "crate at (%d,%d) has no neighbour that can match" % (r, c)

    # Goals.
    kind, counts = goal
    if kind == "score":
        assert isinstance(counts, int) and counts > 0, where + "score target"
    else:
        assert 1 <= len(counts) <= 4, where + "one to four goal kinds"
        assert all(isinstance(v, int) and v > 0 for v in counts.values()), where + "goal counts"
        available = {
            "T": board.count(1, "T") + board.count(1, "T2"),
            "T2": board.count(1, "T2"),
            "Q": board.count(1, "Q"),
            "D": board.count(0, "D") + board.count(0, "D2"),
            "D2": board.count(0, "D2"),
        }
        for name, count in counts.items():
            if kind == "tiles":
                assert name in ("D", "D2"), where + "tile goal names"
            else:
                assert name in COLOURS or name in ("T", "T2", "Q"), where + "collection goal names"
            if kind == "collect" and name in COLOURS:
                assert name in colours, where + "goal colour %s does not spawn" % name
            else:
                assert count <= available[name], where + "goal %s %d > %d on the board" % (
                    name, count, available[name])
        if kind == "tiles":
            assert "D" not in colours, where + "green on a tile goal"

    # Transfers: pairs, each receiver under a hole (or the top edge) and fed.
    ends = {}
    for r, c, cell in board.all_cells():
        if cell[2] in ("P1", "P2"):
            key = (cell[2], cell[3])
            assert key not in ends, where + "transfer end %s #%d used twice" % key
            ends[key] = (r, c)
    for (end, n), (r, c) in ends.items():
        other = "P2" if end == "P1" else "P1"
        assert (other, n) in ends, where + "transfer #%d lacks its %s" % (n, other)
        if end == "P2":
            assert r == 0 or board.hole(r - 1, c), where + "receiver #%d is fed from above" % n

    # Refill: every cell that can hold a falling piece must be reachable, with
    # the crates standing, with all of them broken, and with any one broken or
    # standing alone.
    crates = [(r, c) for r, c, cell in board.all_cells()
              if cell[1] != "@" and not flag(tables["obj"][cell[1]], "iscanmovedown")
              and flag(tables["obj"][cell[1]], "removebyskill")]
    variants = [(), tuple(crates)]
    variants += [(p,) for p in crates]
    variants += [tuple(q for q in crates if q != p) for p in crates]
    for cleared in variants:
        filled, targets = board.fillable(set(cleared))
        dead = sorted(targets - filled)
        assert not dead, where + "cells never refilled %s (broken crates %s)" % (dead, list(cleared))
    # A transfer that is never needed teaches nothing.
    if ends:
        filled, targets = board.fillable(transfers=False)
        assert targets - filled, where + "the transfers feed nothing that needs them"


def level_json(number, entry, board, goal, star, preset):
    kind, counts = goal
    target = counts if kind == "score" else {k: counts[k] for k in sorted(counts)}
    layer = lambda fmt: [[fmt(r, c, cell) for c, cell in enumerate(row)]  # noqa: E731
                         for r, row in enumerate(board.cells)]
    return {
        "name": entry["name"],
        "Objective": {
            "levelTpye": 2 if entry["timed"] else 1,
            "levelCondition": entry["limit"],
            "targetType": {"score": 1, "collect": 2, "tiles": 3}[kind],
            "target": target,
        },
        "levelMasteryScore1": star[0],
        "levelMasteryScore2": star[1],
        "levelMasteryScore3": star[2],
        "board": {
            "visibleSize": {"height": board.rows, "width": board.cols},
            "pieces": layer(lambda r, c, cell: "%s#0#0#0#" % preset.get((r, c), cell[1])),
            "tiles": layer(lambda r, c, cell: "%s#0#0#" % cell[0]),
            "subjoin": layer(lambda r, c, cell: "%s#0#%d#" % (cell[2], cell[3])),
        },
        "gemSpawnChance": {k: 100 for k in entry["colours"]},
    }


def dump(value, indent=0):
    """JSON with two-space indent; arrays of plain values stay on one line."""
    pad = "  " * indent
    if isinstance(value, dict):
        items = ["%s  %s: %s" % (pad, json.dumps(k), dump(v, indent + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        items = ["%s  %s" % (pad, dump(v, indent + 1)) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value)


def features(board):
    out = []
    holes = sum(1 for r, c, _ in board.all_cells() if board.hole(r, c))
    if holes:
        out.append("%d holes" % holes)
    names = [("D", 0, "jelly D"), ("D2", 0, "jelly D2"), ("T", 1, "crates T"), ("T2", 1, "crates T2"),
             ("Q", 1, "ice"), ("R", 1, "rocks"), ("L", 2, "locks L"), ("L2", 2, "locks L2")]
    for key, layer, label in names:
        n = board.count(layer, key)
        if n:
            out.append("%s %d" % (label, n))
    pairs = board.count(2, "P1")
    if pairs:
        out.append("transfers %d" % pairs)
    return ", ".join(out) or "-"


def goal_text(goal):
    kind, counts = goal
    if kind == "score":
        return "score %d" % counts
    return ("tiles " if kind == "tiles" else "collect ") + " ".join(
        "%s:%d" % (k, counts[k]) for k in sorted(counts))


def level_path(number):
    return os.path.join(ROOT, "assets", "Level", "%d.json" % number)


GOAL_KINDS = {1: "score", 2: "collect", 3: "tiles"}
STAND_IN = "human"  # the simulator's bot that plays like a person; the curve is tuned to it


def bot_runs(path, bot=STAND_IN):
    """level -> that bot's run in a simulator report; empty when there is no report."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        report = json.load(f)
    return {r["level"]: r for r in report.get("levels", []) if r.get("bot") == bot}


def level_hash(path):
    """The simulator report's level_hash of a level file: FNV-1a (64 bits) of its bytes, in hex."""
    h = 14695981039346656037
    with open(path, "rb") as f:
        for c in f.read():
            h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def band_text(low, high):
    return ">= %d %%" % round(100 * low) if high >= 1.0 else "%d-%d %%" % (round(100 * low), round(100 * high))


def write_campaign_table(report_path=None):
    """Rewrites CAMPAIGN.md (the designed curve and the levels as the files are now) and app/SimCurve.h;
    returns the level table's rows."""
    report_path = report_path or os.path.join(ROOT, "docs", "sim-report.json")
    runs = bot_runs(report_path)
    tables = load_tables()
    first, last = star_share(1), star_share(LEVEL_COUNT)
    lines = [
        "# Vantrel campaign",
        "",
        "Written from tools/levels/gen_levels.py and assets/Level by `tools/levels/tune.sh` (and by every",
        "step that changes the levels); do not edit by hand.",
        "",
        "## The designed curve",
        "",
        "Win rates for the simulator's human stand-in (`--bot %s`, an estimate of a person until" % STAND_IN,
        "`vantrel sim calibrate` fits it to real play). A hard level is followed by relief; a level that brings",
        "something new is kept easy. Star shares of wins (one / two / three stars) move from %d/%d/%d at" % tuple(
            round(100 * v) for v in first),
        "level 1 to %d/%d/%d at level %d." % (tuple(round(100 * v) for v in last) + (LEVEL_COUNT,)),
        "",
        "| Levels | Role | Stand-in wins | Which |",
        "|---|---|---|---|",
    ]
    for lo, hi, name, low, high in BANDS:
        which = [n for n in range(lo, hi + 1) if role(n)[0] == name]
        shown = "all" if len(which) == hi - lo + 1 else " ".join(str(n) for n in which)
        lines.append("| %s | %s | %s | %s |" % ("%d" % lo if lo == hi else "%d-%d" % (lo, hi), name,
                                              band_text(low, high), shown))
    lines += [
        "",
        "## The levels",
        "",
        "Limits, pass scores, goal counts and stars are the tuned ones. \"Stand-in wins\" is the win rate",
        "(95 %% interval) in %s, shown only where that run played the level as it is" % os.path.relpath(
            report_path, ROOT),
        "now; a level outside its band is marked \"miss\". Star shares are of those wins, as the win",
        "dialog counts them; \"Bar agrees\" is how often the HUD's star bar, as it stands when the win dialog",
        "opens, shows the dialog's stars. The bar's fill leaves out the end bonus's 300 points a move (three",
        "seconds) left, which the dialog counts, and the third threshold sets all of the bar's marks: the",
        "stars are chosen for at least %d %% agreement first and the designed shares second, so most levels" % round(
            100 * STAR_AGREEMENT),
        "give nearly every win three stars (tools/levels/tune_levels.py, stars).",
        "",
        "| Lv | Name | Size | Colours | Limit | Goal | Features | Teaches | Role | Target | Stars | Stand-in wins"
        " | Star shares | Bar agrees |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    rows = []
    for number in range(1, LEVEL_COUNT + 1):
        with open(level_path(number)) as f:
            data = json.load(f)
        obj = data["Objective"]
        board = Board.from_level(data, tables)
        kind = GOAL_KINDS.get(obj["targetType"], "collect")
        target = obj["target"] if kind == "score" else {k: v for k, v in obj["target"].items()}
        star = [data["levelMasteryScore%d" % i] for i in (1, 2, 3)]
        limit = "%d %s" % (obj["levelCondition"], "s" if obj["levelTpye"] == 2 else "moves")
        name, low, high = role(number)
        run = runs.get(number)
        wins, shares, agrees = "-", "-", "-"
        if run and run.get("level_hash") == level_hash(level_path(number)):  # the run played the file as it is
            rate, ci = run["win_rate"], run["ci95"]
            wins = "%.1f %% (%.1f-%.1f)%s" % (100 * rate, 100 * ci[0], 100 * ci[1],
                                              "" if low <= rate <= high else " miss")
            share = run.get("star_share", [])
            if len(share) == 3:
                shares = "/".join("%.0f" % (100 * v) for v in (share[0] - share[1], share[1] - share[2], share[2]))
            won, timed = wins_of(run)
            if won:
                agrees = "%.1f %%" % (100 * agreement(won, star, timed))
        rows.append("| %d | %s | %dx%d | %s | %s | %s | %s | %s | %s | %s | %d / %d / %d | %s | %s | %s |" % (
            number, data.get("name", ""), board.rows, board.cols, "".join(sorted(data["gemSpawnChance"])),
            limit, goal_text((kind, target)), features(board), TEACH_TEXT.get(TEACH.get(number), "-"), name,
            band_text(low, high), star[0], star[1], star[2], wins, shares, agrees))
    with open(os.path.join(HERE, "CAMPAIGN.md"), "w", newline="\n") as f:
        f.write("\n".join(lines + rows) + "\n")
    write_curve_header()
    return rows


def write_curve_header():
    """app/SimCurve.h: the target band of every level, for the simulator's chart."""
    rows = []
    for number in range(1, LEVEL_COUNT + 1):
        _, low, high = role(number)
        rows.append("{%d, %d}" % (round(100 * low), round(100 * high)))
    lines = ["// Written by tools/levels/gen_levels.py from its designed curve; do not edit by hand.",
             "#pragma once", "",
             "// The human stand-in's target win rate per level, in percent (low, high), level 1 first.",
             "constexpr int kCurveLevels = %d;" % LEVEL_COUNT,
             "// clang-format off",
             "constexpr int kCurveTarget[kCurveLevels][2] = {"]
    for i in range(0, len(rows), 8):
        lines.append("    " + ", ".join(rows[i:i + 8]) + ",")
    lines += ["};", "// clang-format on"]
    with open(os.path.join(ROOT, "app", "SimCurve.h"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# What tune_levels.py changes after generation: the limit, a score goal's pass score, the counts (not the
# kinds) of other goals and the stars.
TUNED = ("levelMasteryScore1", "levelMasteryScore2", "levelMasteryScore3")


def untuned(level):
    """The level without the fields that tuning sets, for comparing a shipped file with the generator's."""
    out = {k: v for k, v in level.items() if k not in TUNED}
    obj = dict(out.get("Objective", {}))
    obj.pop("levelCondition", None)
    if obj.get("targetType") == 1:
        obj.pop("target", None)
    elif isinstance(obj.get("target"), dict):
        obj["target"] = sorted(obj["target"])
    out["Objective"] = obj
    return out


def drift(generated, shipped):
    """Problems where a shipped level (text) is not the generated one (text) up to its tuned fields."""
    try:
        have = json.loads(shipped)
    except ValueError as e:
        return ["not JSON (%s)" % e]
    if not isinstance(have, dict):
        return ["the root is not an object"]
    want = json.loads(generated)
    a, b = untuned(want), untuned(have)
    problems = ["%s is %s, the generator writes %s" % (k, json.dumps(b.get(k)), json.dumps(a.get(k)))
                for k in sorted(set(a) | set(b)) if a.get(k) != b.get(k)]
    if not problems and shipped != dump(have) + "\n":
        problems.append("not in the generator's layout")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--force", action="store_true",
                      help="write the levels even where they differ from the generated ones (tuned)")
    mode.add_argument("--check", action="store_true",
                      help="write nothing; exit 1 where a shipped level differs from the generated one in "
                           "more than its tuned limit, pass score and stars")
    args = parser.parse_args()
    assert len(CAMPAIGN) == LEVEL_COUNT, "campaign has %d levels" % len(CAMPAIGN)
    tables = load_tables()
    os.makedirs(os.path.dirname(level_path(1)), exist_ok=True)
    texts = []
    for number, entry in enumerate(CAMPAIGN, 1):
        board = Board(entry, tables)
        goal = resolve_goal(board, entry)
        check_rules(number, entry, board, goal)
        est = model(board, entry, goal)
        star = stars(entry, goal, est)
        assert star[0] < star[1] < star[2], "level %d: stars" % number
        if goal[0] == "score":
            assert star[0] <= goal[1], "level %d: first star above the pass score" % number
        preset = preset_board(number, entry, board)
        texts.append(dump(level_json(number, entry, board, goal, star, preset)) + "\n")

    if args.check:
        problems = []
        for number, text in enumerate(texts, 1):
            try:
                with open(level_path(number)) as f:
                    shipped = f.read()
            except OSError as e:
                problems.append("%s: %s" % (os.path.relpath(level_path(number), ROOT), e.strerror))
                continue
            problems += ["%s: %s" % (os.path.relpath(level_path(number), ROOT), p) for p in drift(text, shipped)]
        for p in problems:
            print(p)
        return 1 if problems else 0

    # The shipped levels were tuned from simulator runs after they were generated: writing over them
    # loses that, so it takes --force.
    changed = []
    for number, text in enumerate(texts, 1):
        if os.path.exists(level_path(number)):
            with open(level_path(number)) as f:
                if f.read() != text:
                    changed.append(number)
    if changed and not args.force:
        sys.stderr.write(
            "gen_levels: %d of the levels in assets/Level differ from what this file generates (their\n"
            "limits, pass scores or stars were tuned since); nothing was written. To regenerate them, run\n"
            "it again with --force, then re-tune them with tools/levels/tune.sh (see its --help).\n"
            % len(changed))
        return 2
    for number, text in enumerate(texts, 1):
        with open(level_path(number), "w", newline="\n") as f:
            f.write(text)
    rows = write_campaign_table()
    problems = check_levels.check_all(ROOT, LEVEL_COUNT)
    for p in problems:
        print(p)
    print("\n".join(rows))
    if changed:
        print("gen_levels: %d levels overwritten; re-tune them with tools/levels/tune_levels.py" % len(changed))
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())

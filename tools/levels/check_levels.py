#!/usr/bin/env python3
"""Checks the shipped kind tables and level files as the game will read them.

Works from the files on disk only (it shares no code with the generator), so it
also catches hand edits. Run it alone with

    python3 tools/levels/check_levels.py

which prints one line per fault and exits 1 when there is any. Whether every cell
can be refilled is asked of the game's own movement rules by `vantrel
check-assets`, not here.
"""

import json
import os
import re
import sys

COLOURS = "ABCDEF"

# The kinds every table must hold, exactly (key: column values).
PIECES_COLUMNS = ["name", "resource", "resourcetype", "nextlevel", "move", "iscanmovedown", "remove",
                  "removebyskill", "effectround", "removebyeffect", "effectsub", "effecttop"]
_COLOUR = ["OBJ/basic/basic", "1", "", "Y", "Y", "Y", "Y", "Y", "N", "Y", "Y"]
PIECES = {
    "A": ["red"] + _COLOUR,
    "B": ["orange"] + _COLOUR,
    "C": ["yellow"] + _COLOUR,
    "D": ["green"] + _COLOUR,
    "E": ["blue"] + _COLOUR,
    "F": ["purple"] + _COLOUR,
    "G": ["colorball", "OBJ/basic/basic", "1", "", "Y", "Y", "N", "Y", "Y", "N", "Y", "Y"],
    "T": ["crate", "OBJ/obstacle/obstacle", "2", "", "N", "N", "N", "Y", "N", "Y", "N", "N"],
    "T2": ["crate2", "OBJ/obstacle/obstacle", "2", "T", "N", "N", "N", "Y", "N", "Y", "N", "N"],
    "Q": ["ice", "OBJ/obstacle/obstacle", "2", "", "N", "Y", "N", "Y", "N", "Y", "N", "N"],
    "R": ["rock", "OBJ/obstacle/obstacle", "2", "", "N", "N", "N", "N", "N", "N", "N", "N"],
    "D2": ["", "N", "0", "", "N", "N", "N", "Y", "N", "N", "N", "N"],
}
TILES_COLUMNS = ["name", "resource", "nextlevel", "isnull", "ismovedown", "iseffect"]
TILES = {
    "S": ["", "N", "", "N", "Y", "N"],
    "X": ["", "N", "", "Y", "N", "N"],
    "D2": ["D2", "SUB/board/board", "D", "N", "Y", "Y"],
    "D": ["D", "SUB/board/board", "S", "N", "Y", "Y"],
}
TOPS_COLUMNS = ["name", "resource", "nextlevel", "location", "downmove", "downremove", "iseffect", "function"]
TOPS = {
    "L": ["lock", "OBJ/lock/lock", "", "0", "N", "N", "Y", "0"],
    "L2": ["lock2", "OBJ/lock/lock", "L", "0", "N", "N", "Y", "0"],
    "P1": ["send", "OBJ/transfer/transfer", "", "2", "Y", "Y", "N", "1"],
    "P2": ["recv", "OBJ/transfer/transfer", "", "1", "Y", "Y", "N", "2"],
}
SCORES = {3: 20, 4: 30, 5: 40, 6: 300, 7: 400, 8: 600}

PIECE_ID = re.compile(r"^([^#]+)#0#0#0#$")
CELL_ID = re.compile(r"^([^#]+)#0#(\d+)#$")


def records(path, problems):
    """The file's records the way the game cuts them: lines at LF, fields at ','."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("ascii")
    except (OSError, UnicodeDecodeError) as e:
        problems.append("%s: cannot read (%s)" % (path, e))
        return []
    if "\r" in text:
        problems.append("%s: carriage return inside" % path)
    if '"' in text:
        problems.append("%s: quote character inside" % path)
    return [line.split(",") for line in text.split("\n") if line]


def kind_table(path, columns, expected, problems):
    recs = records(path, problems)
    if len(recs) < 2:
        problems.append("%s: no header" % path)
        return {}
    names = recs[1]
    for col in ["key"] + columns:
        if col not in names:
            problems.append("%s: no column %s" % (path, col))
    table = {}
    for rec in recs[2:]:
        row = {}
        for i, name in enumerate(names):
            row.setdefault(name, rec[i] if i < len(rec) else "")
        if len(rec) > len(names):
            problems.append("%s: row %s has more fields than the header" % (path, rec[0]))
        if row["key"] in table:
            problems.append("%s: key %s twice" % (path, row["key"]))
        table.setdefault(row["key"], row)
    if set(table) != set(expected):
        problems.append("%s: keys %s, expected %s" % (path, sorted(table), sorted(expected)))
    for key, values in expected.items():
        if key in table:
            got = [table[key].get(c, "") for c in columns]
            if got != values:
                problems.append("%s: row %s is %s, expected %s" % (path, key, got, values))
    return table


def check_tables(root, problems):
    csv = os.path.join(root, "assets", "CSV")
    tables = {
        "obj": kind_table(os.path.join(csv, "GameObj.csv"), PIECES_COLUMNS, PIECES, problems),
        "sub": kind_table(os.path.join(csv, "GameSub.csv"), TILES_COLUMNS, TILES, problems),
        "top": kind_table(os.path.join(csv, "GameTop.csv"), TOPS_COLUMNS, TOPS, problems),
    }
    path = os.path.join(csv, "ScoreSettlement.csv")
    recs = records(path, problems)
    for n, value in SCORES.items():
        got = recs[n][1] if n < len(recs) and len(recs[n]) > 1 else ""
        if got != str(value):
            problems.append("%s: record %d field 1 is %r, expected %d" % (path, n, got, value))
    return tables


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


class Grid:
    """A level's three layers as keys, plus transfer numbers."""

    def __init__(self, data, tables, say):
        self.ok = False
        board = data.get("board")
        if not isinstance(board, dict):
            say("no board")
            return
        size = board.get("visibleSize", {})
        self.h, self.w = size.get("height"), size.get("width")
        if not (is_int(self.h) and is_int(self.w) and 5 <= self.h <= 9 and 5 <= self.w <= 9):
            say("board size %r x %r" % (self.h, self.w))
            return
        self.piece, self.tile, self.top, self.num = {}, {}, {}, {}
        for layer, pattern, store in (("pieces", PIECE_ID, self.piece), ("tiles", CELL_ID, self.tile),
                                      ("subjoin", CELL_ID, self.top)):
            rows = board.get(layer)
            if not (isinstance(rows, list) and len(rows) == self.h
                    and all(isinstance(r, list) and len(r) == self.w for r in rows)):
                say("layer %s is not %d rows of %d" % (layer, self.h, self.w))
                return
            for r, row in enumerate(rows):
                for c, text in enumerate(row):
                    m = pattern.match(text) if isinstance(text, str) else None
                    if not m:
                        say("%s (%d,%d): bad identifier %r" % (layer, r, c, text))
                        return
                    store[r, c] = m.group(1)
                    if layer == "subjoin":
                        self.num[r, c] = int(m.group(2))
                    elif layer == "tiles" and m.group(2) != "0":
                        say("tiles (%d,%d): origin field is not 0" % (r, c))
        for (r, c), key in self.piece.items():
            if key != "@" and key not in tables["obj"]:
                say("piece (%d,%d): unknown key %s" % (r, c, key))
        for (r, c), key in self.tile.items():
            if key not in tables["sub"]:
                say("tile (%d,%d): unknown key %s" % (r, c, key))
                return
        for (r, c), key in self.top.items():
            if key != "@" and key not in tables["top"]:
                say("overlay (%d,%d): unknown key %s" % (r, c, key))
                return
        self.tables = tables
        self.ok = True

    def cells(self):
        return sorted(self.tile)

    def hole(self, r, c):
        return self.tables["sub"][self.tile[r, c]]["isnull"] == "Y"


def check_level(path, tables, problems):
    def say(text):
        problems.append("%s: %s" % (os.path.relpath(path), text))

    try:
        with open(path, "rb") as f:
            raw = f.read()
        data = json.loads(raw.decode("ascii"))
    except (OSError, ValueError) as e:
        say("unreadable (%s)" % e)
        return
    if b"\r" in raw:
        say("carriage return inside")
    if not isinstance(data, dict):
        say("root is no object")
        return
    if not isinstance(data.get("name"), str) or not data["name"]:
        say("no name")
    obj = data.get("Objective")
    if not isinstance(obj, dict):
        say("no Objective")
        return
    ltype, cond, ttype, target = (obj.get(k) for k in ("levelTpye", "levelCondition", "targetType", "target"))
    if ltype not in (1, 2) or not is_int(cond) or cond <= 0 or ttype not in (1, 2, 3):
        say("objective %r" % obj)
        return
    stars = [data.get("levelMasteryScore%d" % i) for i in (1, 2, 3)]
    if not all(is_int(s) and s > 0 for s in stars) or not stars[0] < stars[1] < stars[2]:
        say("stars %r" % stars)
    elif stars[2] % 70 or stars[0] != stars[2] // 70 * 30:
        # The HUD's bar lights its stars at 30, 50 and 70 % of a fill of the score over a seventieth of
        # the third threshold: the third sets all three marks and the first sits on the first mark. The
        # second is free, as the dialog counts the end bonus's move points and the bar does not.
        say("stars %r: the third is no multiple of 70 or the first is not at the star bar's first mark "
            "(3/7 of the third)" % stars)
    grid = Grid(data, tables, say)
    if not grid.ok:
        return

    spawn = data.get("gemSpawnChance")
    if not (isinstance(spawn, dict) and 3 <= len(spawn) <= 6
            and all(k in COLOURS and is_int(v) and v > 0 for k, v in spawn.items())):
        say("gemSpawnChance %r" % spawn)
        return

    counts = {}
    for p in grid.cells():
        counts[grid.piece[p]] = counts.get(grid.piece[p], 0) + 1
        counts["tile:" + grid.tile[p]] = counts.get("tile:" + grid.tile[p], 0) + 1

    for p in grid.cells():
        if grid.hole(*p) and (grid.piece[p] != "@" or grid.top[p] != "@"):
            say("hole %s holds a piece or an overlay" % (p,))
        if grid.piece[p] in ("D2", "G"):
            say("cell %s places %s" % (p, grid.piece[p]))
        elif grid.piece[p] in COLOURS and grid.piece[p] not in spawn:
            say("cell %s places %s, which never spawns" % (p, grid.piece[p]))
        if grid.top[p] != "@" and grid.piece[p] != "@" and grid.piece[p] not in COLOURS:
            say("cell %s has an overlay over a fixed piece" % (p,))
        if (grid.top[p] in ("P1", "P2")) != (grid.num[p] != 0):
            say("cell %s: transfer number %d on %s" % (p, grid.num[p], grid.top[p]))
    # A first board's own matches would clear before the first move and could meet the goal.
    for r, c in grid.cells():
        key = grid.piece[r, c]
        for dr, dc in ((0, 1), (1, 0)):
            if key in COLOURS and all(grid.piece.get((r + k * dr, c + k * dc)) == key for k in (1, 2)):
                say("the first board has a line of three %s at %s" % (key, (r, c)))
    jelly = counts.get("tile:D", 0) + counts.get("tile:D2", 0)
    if jelly and "D" in spawn:
        say("green spawns on a board with jelly")

    if ttype != 1 and ltype == 1 and cond < 8:
        say("%d moves: a collection or tile goal needs at least 8 usable moves" % cond)
    if ttype == 1:
        if not is_int(target) or target <= 0:
            say("score target %r" % target)
    else:
        if not isinstance(target, dict) or not 1 <= len(target) <= 4:
            say("goal %r" % target)
            return
        have = {
            "T": counts.get("T", 0) + counts.get("T2", 0), "T2": counts.get("T2", 0), "Q": counts.get("Q", 0),
            "D": jelly, "D2": counts.get("tile:D2", 0),
        }
        allowed = ("D", "D2") if ttype == 3 else tuple(COLOURS) + ("T", "T2", "Q")
        for name, n in target.items():
            if name not in allowed or not is_int(n) or n <= 0:
                say("goal entry %s: %r" % (name, n))
            elif name in COLOURS and ttype == 2:
                if name not in spawn:
                    say("goal colour %s never spawns" % name)
            elif n > have[name]:
                say("goal %s %d but only %d on the board" % (name, n, have[name]))
        if ttype == 3 and "D" in spawn:
            say("tile goal with green spawning")

    # Transfers come in pairs; a receiver is cut off from the refill above it.
    ends = {}
    for p in grid.cells():
        if grid.top[p] in ("P1", "P2"):
            key = (grid.top[p], grid.num[p])
            if key in ends:
                say("transfer end %s #%d twice" % key)
            ends[key] = p
    for (end, n), (r, c) in ends.items():
        if ("P1" if end == "P2" else "P2", n) not in ends:
            say("transfer #%d has no partner for %s" % (n, end))
        if end == "P2" and r > 0 and not grid.hole(r - 1, c):
            say("receiver #%d at %s has a playable cell above it" % (n, (r, c)))


def check_all(root, count):
    problems = []
    tables = check_tables(root, problems)
    if not all(tables.values()):
        return problems
    level_dir = os.path.join(root, "assets", "Level")
    for n in range(1, count + 1):
        check_level(os.path.join(level_dir, "%d.json" % n), tables, problems)
    extra = sorted(set(os.listdir(level_dir)) - {"%d.json" % n for n in range(1, count + 1)})
    if extra:
        problems.append("assets/Level: unexpected files %s" % extra)
    return problems


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    found = check_all(os.path.normpath(os.path.join(here, "..", "..")), 55)
    for line in found:
        print(line)
    print("%d problem(s)" % len(found))
    sys.exit(1 if found else 0)

#!/usr/bin/env python3
"""Tests of the shipped board art that colour-blind and greyscale players rely on.

    python3 -m unittest discover -s tools/art -p 'test_*.py'
"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "ui"))
sys.dont_write_bytecode = True

import pngio  # noqa: E402


def region(path, name):
    """The RGBA pixels of one atlas region, as rows of (r, g, b, a) in 0..1."""
    atlas = path[:-len(".png")] + ".atlas"
    with open(os.path.join(ROOT, "assets", atlas)) as f:
        lines = [l.rstrip("\n") for l in f]
    at = lines.index(name)
    fields = {}
    for l in lines[at + 1:at + 8]:
        key, _, value = l.strip().partition(": ")
        fields[key] = [int(v) for v in value.split(",")] if key in ("xy", "size") else value
    x0, y0 = fields["xy"]
    w, h = fields["size"]
    pw, _, px = pngio.read_png(os.path.join(ROOT, "assets", path))
    return [[tuple(px[((y0 + y) * pw + x0 + x) * 4 + k] / 255.0 for k in range(4)) for x in range(w)]
            for y in range(h)]


def luminance(rgb):
    """WCAG relative luminance of an sRGB colour."""
    lin = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in rgb]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def over(top, under):
    a = top[3]
    return tuple(top[k] * a + under[k] * (1 - a) for k in range(3))


class GoalTileTest(unittest.TestCase):
    def test_a_goal_tiles_rim_stands_out_from_a_plain_cell(self):
        # Along the middle row from each side inwards: the rim's darkest step against the plain cell it
        # covers must reach 3:1 on both sides, on both cell shades, for both layers.
        for cell in ("grid_1", "grid_2"):
            plain = region("SUB/%s/%s.png" % (cell, cell), cell)
            for tile in ("D", "D2"):
                jelly = region("SUB/board/board.png", tile)
                y = len(jelly) // 2
                row, under = jelly[y], plain[min(y, len(plain) - 1)]
                for side in (range(0, 12), range(len(row) - 1, len(row) - 13, -1)):
                    best = max(contrast(over(row[x], under[min(x, len(under) - 1)]),
                                        under[min(x, len(under) - 1)][:3]) for x in side)
                    with self.subTest(cell=cell, tile=tile, side=side.start):
                        self.assertGreaterEqual(best, 3.0)


if __name__ == "__main__":
    unittest.main()

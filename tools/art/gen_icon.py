#!/usr/bin/env python3
"""Draws Vantrel's application icon: the yellow star piece of the board on a
tile of the screens' purple night sky, at the sizes a desktop's icon theme
asks for.

Run from anywhere: python3 tools/art/gen_icon.py
Writes assets/icons/vantrel-16.png, -32, -48, -64, -128 and -256.png. The
window shows one of them; packages install them all. With --web DIR it writes
the browser build's sizes instead (192 and 512, what a phone's home screen
asks of a web app) into DIR. Each size is drawn at
its own resolution (no scaling of a large picture), so the small ones stay
sharp. It reuses the distance-field drawing of gen_art.py; standard library
only; the output is byte-identical from run to run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_art as ga  # noqa: E402
from gen_art import Img, clamp, fill, glow, mixc, sd_polygon, sd_rbox, solid, star_polygon  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)
OUT = os.path.join(ga.ASSETS, "icons")

SKY_TOP = (0.43, 0.32, 0.78)  # the start screen's sky, lighter at the top
SKY_BOTTOM = (0.2, 0.12, 0.42)
RIM = (0.34, 0.2, 0.62)
GOLD = ga.COLOURS["yellow"]


def draw_icon(size):
    """Everything is laid out on a 256-unit tile and drawn at `size` pixels."""
    img = Img(size, size)
    k = size / 256.0
    half = 124.0 * k  # a small margin, so the rounded corners are not cut

    def tile(x, y):
        return sd_rbox(x, y, half, half, 52.0 * k)

    def sky(x, y, d):
        return mixc(SKY_TOP, SKY_BOTTOM, clamp((y + half) / (2.0 * half)))

    fill(img, tile, sky)
    # a rim that reads at 16 pixels as well: never thinner than one pixel
    rim_w = max(1.0, 6.0 * k)
    fill(img, lambda x, y: abs(tile(x, y) + rim_w / 2.0) - rim_w / 2.0, RIM)

    star = star_polygon(5, 96.0 * k, 46.0 * k, -math.pi / 2)
    oy = 8.0 * k  # the star's weight sits a little below the middle

    def piece(x, y):
        return sd_polygon(x, y - oy, star) - 6.0 * k

    glow(img, piece, (1.0, 0.9, 0.5), max(1.0, 14.0 * k), 0.35)
    solid(img, piece, lambda x, y, d: GOLD, bevel=max(1.0, 18.0 * k), shadow=0.3,
          shadow_off=(3.0 * k, 6.0 * k), rimw=max(1.0, 4.0 * k), gloss=0.4,
          gloss_ell=(-10.0 * k, oy - 50.0 * k, 44.0 * k, 30.0 * k))
    return img


WEB_SIZES = (192, 512)


def main(argv):
    sizes, out = SIZES, OUT
    if len(argv) == 2 and argv[0] == "--web":
        sizes, out = WEB_SIZES, argv[1]
    elif argv:
        sys.exit("usage: gen_icon.py [--web DIR]")
    for size in sizes:
        img = draw_icon(size)
        ga.write_png(os.path.join(out, "vantrel-%d.png" % size), size, size, img.to_rgba8())


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Composites screenshots into one contact sheet: a grid of thumbnails at a third of their size, each with
its caption in the game's own text font below it.

Usage: contact_sheet.py OUT.png SHOT.png=Caption [SHOT.png=Caption ...]
Standard library only; the same shots give the same file.
"""
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "ui"))
from pngio import read_png, write_png  # noqa: E402

SCALE = 3  # 720 x 1280 shots become 240 x 426 thumbnails
COLUMNS = 4
GAP = 16
CAPTION_H = 40
BACKGROUND = (34, 28, 58)
CAPTION_COLOR = (240, 236, 255)
FONT = os.path.join(ROOT, "assets", "fonts", "default_text.fnt")


def thumbnail(w, h, px):
    """Box filter over SCALE x SCALE pixels, on an opaque copy (shots are opaque already)."""
    tw, th = w // SCALE, h // SCALE
    out = bytearray(tw * th * 3)
    n = SCALE * SCALE
    for ty in range(th):
        rows = [(ty * SCALE + dy) * w * 4 for dy in range(SCALE)]
        for tx in range(tw):
            r = g = b = 0
            x0 = tx * SCALE * 4
            for base in rows:
                o = base + x0
                for _ in range(SCALE):
                    r += px[o]
                    g += px[o + 1]
                    b += px[o + 2]
                    o += 4
            q = (ty * tw + tx) * 3
            out[q] = (r + n // 2) // n
            out[q + 1] = (g + n // 2) // n
            out[q + 2] = (b + n // 2) // n
    return tw, th, out


def load_font(path):
    chars, page, line = {}, None, 24
    with open(path) as f:
        for ln in f:
            parts = ln.split()
            if not parts:
                continue
            kv = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
            if parts[0] == "common":
                line = int(kv.get("lineHeight", line))
            elif parts[0] == "page" and page is None:
                page = read_png(os.path.join(os.path.dirname(path), kv["file"].strip('"')))
            elif parts[0] == "char":
                chars[int(kv["id"])] = {k: int(v) for k, v in kv.items() if v.lstrip("-").isdigit()}
    return {"chars": chars, "page": page, "line": line}


def draw_text(sheet, sw, font, s, cx, top):
    """Glyphs blended over the RGB sheet, centred on cx, their line starting at top."""
    width = sum(font["chars"].get(ord(c), {}).get("xadvance", 0) for c in s)
    x = cx - width // 2
    pw, _, pp = font["page"]
    for c in s:
        g = font["chars"].get(ord(c))
        if g is None:
            continue
        for gy in range(g["height"]):
            for gx in range(g["width"]):
                o = ((g["y"] + gy) * pw + g["x"] + gx) * 4
                a = pp[o + 3]
                if not a:
                    continue
                # the font's page may be white glyphs or coloured ones: tint by its brightness
                lum = (pp[o] + pp[o + 1] + pp[o + 2]) / 765.0
                q = ((top + g["yoffset"] + gy) * sw + x + g["xoffset"] + gx) * 3
                for k in range(3):
                    v = CAPTION_COLOR[k] * lum
                    sheet[q + k] = int(sheet[q + k] + (v - sheet[q + k]) * a / 255.0 + 0.5)
        x += g["xadvance"]


def main(argv):
    if len(argv) < 3 or any("=" not in a for a in argv[2:]):
        sys.exit(__doc__)
    out = argv[1]
    items = [a.split("=", 1) for a in argv[2:]]
    thumbs = [thumbnail(*read_png(path)) for path, _ in items]
    tw = max(t[0] for t in thumbs)
    th = max(t[1] for t in thumbs)
    cols = min(COLUMNS, len(thumbs))
    rows = (len(thumbs) + cols - 1) // cols
    sw = GAP + cols * (tw + GAP)
    sh = GAP + rows * (th + CAPTION_H + GAP)
    sheet = bytearray(bytes(BACKGROUND) * (sw * sh))
    font = load_font(FONT)
    for i, ((w, h, px), (_, caption)) in enumerate(zip(thumbs, items)):
        x0 = GAP + (i % cols) * (tw + GAP)
        y0 = GAP + (i // cols) * (th + CAPTION_H + GAP)
        for y in range(h):
            q = ((y0 + y) * sw + x0) * 3
            sheet[q:q + w * 3] = px[y * w * 3:(y + 1) * w * 3]
        draw_text(sheet, sw, font, caption, x0 + tw // 2, y0 + th + (CAPTION_H - font["line"]) // 2)
    write_png(out, sw, sh, sheet, channels=3)


if __name__ == "__main__":
    main(sys.argv)

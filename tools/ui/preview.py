#!/usr/bin/env python3
"""Rough previews of the scene files: each scene's images composited at their
places into one PNG, to judge a layout before the engine draws it.

python3 tools/ui/preview.py [--out DIR] [--frame N] [--hidden] [--fonts DIR] [SCENE.csb ...]
Writes DIR/<scene>.png (default DIR /tmp/vantrel-preview). Text is drawn with
the bitmap fonts when they exist (assets/fonts or --fonts), else as a pale bar
of about the text's size. --hidden also draws nodes that start hidden. Without
--frame a scene with a timeline is shown at the frame where it rests.
"""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngio import read_png, write_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
# the frame at which each animated scene is at rest
REST_FRAME = {"puased_layer.csb": 61, "target_mask_layer.csb": 50, "start_interface_layer.csb": 0}
IMAGE_KINDS = ("ImageView", "Sprite", "Button", "CheckBox", "LoadingBar", "Layout", "ListView")


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0] for _ in range(w * h)]
        for i in range(w * h):
            y = i // w
            self.px[i] = [0.12 + 0.05 * (y / h), 0.1, 0.2]

    def draw(self, img, m, opacity, clip, rect=None):
        """img = (w, h, rgba); m maps image pixels (x right, y up from the bottom) to the screen."""
        iw, ih, data = img
        sx0, sy0, sw, sh = rect if rect else (0, 0, iw, ih)
        a, b, c, d, tx, ty = m
        det = a * d - b * c
        if abs(det) < 1e-9:
            return
        corners = [(a * x + c * y + tx, b * x + d * y + ty) for x, y in ((0, 0), (sw, 0), (0, sh), (sw, sh))]
        x0 = max(int(math.floor(min(p[0] for p in corners))), clip[0], 0)
        x1 = min(int(math.ceil(max(p[0] for p in corners))), clip[2], self.w)
        y0 = max(int(math.floor(min(p[1] for p in corners))), clip[1], 0)
        y1 = min(int(math.ceil(max(p[1] for p in corners))), clip[3], self.h)
        ia, ib, ic, id_ = d / det, -b / det, -c / det, a / det
        for y in range(y0, y1):
            py = y + 0.5 - ty
            row = (self.h - 1 - y) * self.w
            for x in range(x0, x1):
                px = x + 0.5 - tx
                u = ia * px + ic * py
                v = ib * px + id_ * py
                if u < 0 or v < 0 or u >= sw or v >= sh:
                    continue
                iu = int(u) + sx0
                iv = sy0 + sh - 1 - int(v)
                o = (iv * iw + iu) * 4
                al = data[o + 3] * opacity / 255.0
                if al <= 0:
                    continue
                p = self.px[row + x]
                p[0] += (data[o] / 255.0 - p[0]) * al
                p[1] += (data[o + 1] / 255.0 - p[1]) * al
                p[2] += (data[o + 2] / 255.0 - p[2]) * al

    def bar(self, m, w, h, opacity, clip):
        img = (1, 1, bytearray((255, 255, 240, 150)))
        self.draw(img, mul(m, (w, 0, 0, h, 0, 0)), opacity, clip)

    def rgba(self):
        out = bytearray(self.w * self.h * 4)
        for i, p in enumerate(self.px):
            o = i * 4
            out[o] = min(255, int(p[0] * 255 + 0.5))
            out[o + 1] = min(255, int(p[1] * 255 + 0.5))
            out[o + 2] = min(255, int(p[2] * 255 + 0.5))
            out[o + 3] = 255
        return out


def mul(m, n):
    a, b, c, d, tx, ty = m
    e, f, g, h, ux, uy = n
    return (a * e + c * f, b * e + d * f, a * g + c * h, b * g + d * h, a * ux + c * uy + tx, b * ux + d * uy + ty)


class Fonts:
    def __init__(self, dirs):
        self.dirs = dirs
        self.cache = {}

    def get(self, name):
        if name in self.cache:
            return self.cache[name]
        font = None
        for d in self.dirs:
            path = os.path.join(d, os.path.basename(name))
            if os.path.exists(path):
                font = self.parse(path)
                break
        self.cache[name] = font
        return font

    def parse(self, path):
        chars, pages, line = {}, {}, 32
        with open(path) as f:
            for ln in f:
                parts = ln.split()
                if not parts:
                    continue
                kv = {}
                for p in parts[1:]:
                    if "=" in p:
                        k, v = p.split("=", 1)
                        kv[k] = v.strip('"')
                if parts[0] == "common":
                    line = int(kv.get("lineHeight", 32))
                elif parts[0] == "page":
                    pages[int(kv["id"])] = read_png(os.path.join(os.path.dirname(path), kv["file"]))
                elif parts[0] == "char":
                    chars[int(kv["id"])] = {k: int(v) for k, v in kv.items() if k != "chnl" and v.lstrip("-").isdigit()}
        return {"chars": chars, "pages": pages, "line": line}


def text_size(font, s, fallback):
    if font is None:
        return (max(1, len(s)) * fallback * 0.55, fallback)
    w = sum(font["chars"].get(ord(ch), {}).get("xadvance", 0) for ch in s)
    return (w, font["line"])


def draw_text(canvas, font, s, m, opacity, clip, fallback):
    w, h = text_size(font, s, fallback)
    if font is None:
        canvas.bar(m, w, h * 0.8, opacity, clip)
        return
    x = 0
    for ch in s:
        g = font["chars"].get(ord(ch))
        if g is None:
            continue
        page = font["pages"].get(g.get("page", 0))
        if page and g["width"] > 0:
            gx = x + g.get("xoffset", 0)
            gy = h - g.get("yoffset", 0) - g["height"]
            canvas.draw(page, mul(m, (1, 0, 0, 1, gx, gy)), opacity, clip,
                        rect=(g["x"], g["y"], g["width"], g["height"]))
        x += g.get("xadvance", 0)


def frame_values(tl, frame):
    """node name -> {property: value} at frame, linearly between keys."""
    out = {}
    for t in (tl or {}).get("tracks", []):
        keys = [[v for v in k if not isinstance(v, str)] for k in t["keys"]]
        if not keys:
            continue
        if frame <= keys[0][0]:
            v = keys[0][1:]
        elif frame >= keys[-1][0]:
            v = keys[-1][1:]
        else:
            for k0, k1 in zip(keys, keys[1:]):
                if k0[0] <= frame <= k1[0]:
                    f = (frame - k0[0]) / float(k1[0] - k0[0])
                    v = [a + (b - a) * f for a, b in zip(k0[1:], k1[1:])]
                    break
        out.setdefault(t["node"], {})[t["property"]] = v
    return out


class Renderer:
    def __init__(self, canvas, fonts, anim, hidden):
        self.c, self.fonts, self.anim, self.hidden = canvas, fonts, anim, hidden
        self.images = {}

    def image(self, rel):
        if rel not in self.images:
            path = os.path.join(ASSETS, rel)
            self.images[rel] = read_png(path) if os.path.exists(path) else None
        return self.images[rel]

    def node(self, n, parent, opacity, clip, pos_override=None):
        a = self.anim.get(n.get("name"), {})
        if not n.get("visible", True) and not self.hidden:
            return
        if "visible" in a and not a["visible"][0] and not self.hidden:
            return
        w, h = n.get("size", [0, 0])
        kind = n["type"]
        if kind in ("Text", "TextBMFont"):
            font = self.fonts.get(n.get("font") or "fonts/default_text.fnt")
            w, h = text_size(font, n.get("text", ""), n.get("fontSize", 28))
        x, y = a.get("position", pos_override or n.get("pos", [0, 0]))
        sc = n.get("scale", 1.0)
        sx, sy = a.get("scale", (sc, sc))
        rot = math.radians(a.get("rotation", [n.get("rotation", 0.0)])[0])
        op = opacity * a.get("opacity", [n.get("opacity", 255)])[0] / 255.0
        ax, ay = n.get("anchor", [0, 0] if kind in ("Node", "Layout", "ListView") else [0.5, 0.5])
        cr, sr = math.cos(rot), math.sin(rot)
        # clockwise rotation in a y-up frame
        local = (cr * sx, -sr * sx, sr * sy, cr * sy, x, y)
        m = mul(parent, mul(local, (1, 0, 0, 1, -ax * w, -ay * h)))
        if kind in IMAGE_KINDS and n.get("image"):
            img = self.image(n["image"])
            if img:
                if kind == "LoadingBar":
                    pct = n.get("percent", 0) if not self.hidden else 60
                    cw = int(img[0] * pct / 100.0)
                    if cw > 0:
                        self.c.draw(img, mul(m, (w / img[0], 0, 0, h / img[1], 0, 0)), op, clip,
                                    rect=(0, 0, cw, img[1]))
                else:
                    self.c.draw(img, mul(m, (w / img[0], 0, 0, h / img[1], 0, 0)), op, clip)
        if kind == "CheckBox" and n.get("selected") and n.get("cross"):
            img = self.image(n["cross"])
            if img:
                self.c.draw(img, mul(m, (w / img[0], 0, 0, h / img[1], 0, 0)), op, clip)
        if kind in ("Text", "TextBMFont"):
            font = self.fonts.get(n.get("font") or "fonts/default_text.fnt")
            draw_text(self.c, font, n.get("text", ""), m, op, clip, n.get("fontSize", 28))
        kids = sorted(enumerate(n.get("children", [])), key=lambda p: (p[1].get("z", 0), p[0]))
        if kind == "ListView":
            # items from the top, clipped to the list
            corners = [(m[0] * px + m[2] * py + m[4], m[1] * px + m[3] * py + m[5]) for px, py in ((0, 0), (w, h))]
            clip = (max(clip[0], int(min(c[0] for c in corners))), max(clip[1], int(min(c[1] for c in corners))),
                    min(clip[2], int(max(c[0] for c in corners))), min(clip[3], int(max(c[1] for c in corners))))
            top = h
            for _, k in kids:
                kw, kh = k.get("size", [0, 0])
                top -= kh
                self.node(dict(k, anchor=[0, 0]), m, op, clip, pos_override=[0, top])
                top -= n.get("margin", 0)
            return
        for _, k in kids:
            self.node(k, m, op, clip)


def preview(path, out_dir, frame, hidden, fonts):
    with open(path) as f:
        doc = json.load(f)
    w, h = doc.get("size", [720, 1280])
    canvas = Canvas(w, h)
    tl = doc.get("timeline")
    name = os.path.basename(path)
    if frame is None:
        frame = REST_FRAME.get(name, 0)
    # a dialog over a level: draw the game's background first, as the player sees it
    if name not in ("start_interface_layer.csb", "levels_layer.csb"):
        bg = read_png(os.path.join(ASSETS, "start_page_interface_images", "mainBMGByAll.png"))
        canvas.draw(bg, (1, 0, 0, 1, 0, 0), 1.0, (0, 0, w, h))
    r = Renderer(canvas, fonts, frame_values(tl, frame), hidden)
    r.node(doc["root"], (1, 0, 0, 1, 0, 0), 1.0, (0, 0, w, h))
    os.makedirs(out_dir, exist_ok=True)
    out = os.path.join(out_dir, os.path.splitext(name)[0] + ".png")
    write_png(out, w, h, canvas.rgba())
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default="/tmp/vantrel-preview")
    ap.add_argument("--frame", type=int)
    ap.add_argument("--hidden", action="store_true")
    ap.add_argument("--fonts", action="append", default=[])
    ap.add_argument("scenes", nargs="*")
    args = ap.parse_args()
    scenes = args.scenes or sorted(os.path.join(ASSETS, "CSBFILE", f)
                                   for f in os.listdir(os.path.join(ASSETS, "CSBFILE")) if f.endswith(".csb"))
    fonts = Fonts(args.fonts + [os.path.join(ASSETS, "fonts")])
    for s in scenes:
        print(preview(s, args.out, args.frame, args.hidden, fonts))


if __name__ == "__main__":
    main()

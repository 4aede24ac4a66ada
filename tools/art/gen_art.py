#!/usr/bin/env python3
"""Draws Vantrel's board art and writes the atlas pages, atlases and skeletons.

Run from anywhere: python3 tools/art/gen_art.py
Everything is drawn from signed distance functions with analytic edge
coverage, so shapes are anti-aliased without supersampling. Standard library
only; the output is byte-identical from run to run.
"""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


# --------------------------------------------------------------------------
# small maths


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, x):
    t = (x - e0) / (e1 - e0)
    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return a + (b - a) * t


def mixc(c1, c2, t):
    return (c1[0] + (c2[0] - c1[0]) * t, c1[1] + (c2[1] - c1[1]) * t, c1[2] + (c2[2] - c1[2]) * t)


def scalec(c, k):
    return (c[0] * k, c[1] * k, c[2] * k)


def norm3(x, y, z):
    n = math.sqrt(x * x + y * y + z * z)
    return (x / n, y / n, z / n)


def hsv(h, s, v):
    h = (h % 1.0) * 6.0
    i = int(h)
    f = h - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]


def hash2(ix, iy, seed):
    n = (ix * 374761393 + iy * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def vnoise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    fx = fx * fx * (3 - 2 * fx)
    fy = fy * fy * (3 - 2 * fy)
    a = hash2(ix, iy, seed)
    b = hash2(ix + 1, iy, seed)
    c = hash2(ix, iy + 1, seed)
    d = hash2(ix + 1, iy + 1, seed)
    return mix(mix(a, b, fx), mix(c, d, fx), fy)


def fbm(x, y, seed):
    return 0.55 * vnoise(x, y, seed) + 0.3 * vnoise(x * 2.1, y * 2.1, seed + 7) + 0.15 * vnoise(x * 4.3, y * 4.3, seed + 13)


class Rng:
    """Tiny LCG so layouts are the same everywhere, whatever Python's random does."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()


# --------------------------------------------------------------------------
# signed distances (pixels; negative inside)


def sd_circle(x, y, r):
    return math.sqrt(x * x + y * y) - r


def sd_rbox(x, y, hx, hy, r):
    qx = abs(x) - hx + r
    qy = abs(y) - hy + r
    ox = qx if qx > 0 else 0.0
    oy = qy if qy > 0 else 0.0
    m = qx if qx > qy else qy
    return math.sqrt(ox * ox + oy * oy) + (m if m < 0 else 0.0) - r


def sd_segment(x, y, ax, ay, bx, by, r):
    px, py = x - ax, y - ay
    ex, ey = bx - ax, by - ay
    h = clamp((px * ex + py * ey) / (ex * ex + ey * ey))
    dx, dy = px - ex * h, py - ey * h
    return math.sqrt(dx * dx + dy * dy) - r


def sd_polygon(x, y, vs):
    n = len(vs)
    d = (x - vs[0][0]) ** 2 + (y - vs[0][1]) ** 2
    s = 1.0
    j = n - 1
    for i in range(n):
        vix, viy = vs[i]
        vjx, vjy = vs[j]
        ex, ey = vjx - vix, vjy - viy
        wx, wy = x - vix, y - viy
        t = (wx * ex + wy * ey) / (ex * ex + ey * ey)
        t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
        bx, by = wx - ex * t, wy - ey * t
        dd = bx * bx + by * by
        if dd < d:
            d = dd
        c1 = y >= viy
        c2 = y < vjy
        c3 = ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            s = -s
        j = i
    return s * math.sqrt(d)


def sd_heart(x, y):
    """Unit heart with its tip at the origin and lobes towards +y."""
    x = abs(x)
    if y + x > 1.0:
        dx, dy = x - 0.25, y - 0.75
        return math.sqrt(dx * dx + dy * dy) - math.sqrt(2.0) / 4.0
    d1 = x * x + (y - 1.0) ** 2
    m = 0.5 * max(x + y, 0.0)
    d2 = (x - m) ** 2 + (y - m) ** 2
    return math.sqrt(min(d1, d2)) * (1.0 if x - y > 0 else -1.0)


def sd_ellipse(x, y, rx, ry):
    """Close to the true distance near the outline, which is all the edges need."""
    k0 = math.sqrt((x / rx) ** 2 + (y / ry) ** 2)
    k1 = math.sqrt((x / (rx * rx)) ** 2 + (y / (ry * ry)) ** 2)
    if k1 < 1e-9:
        return -min(rx, ry)
    return k0 * (k0 - 1.0) / k1


def regular_polygon(n, r, rot):
    return [(r * math.cos(rot + 2 * math.pi * k / n), r * math.sin(rot + 2 * math.pi * k / n)) for k in range(n)]


def star_polygon(n, ro, ri, rot):
    vs = []
    for k in range(2 * n):
        r = ro if k % 2 == 0 else ri
        a = rot + math.pi * k / n
        vs.append((r * math.cos(a), r * math.sin(a)))
    return vs


def cov(d):
    """Pixel coverage of a pixel whose centre is at signed distance d."""
    v = 0.5 - d
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


# --------------------------------------------------------------------------
# images (premultiplied float RGBA)


class Img:
    def __init__(self, w, h):
        self.w, self.h = w, h
        n = w * h
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n
        self.a = [0.0] * n

    def blend(self, i, r, g, b, a):
        """Straight colour (r, g, b) with alpha a, over what is there."""
        if a <= 0.0:
            return
        if a > 1.0:
            a = 1.0
        k = 1.0 - a
        self.r[i] = r * a + self.r[i] * k
        self.g[i] = g * a + self.g[i] * k
        self.b[i] = b * a + self.b[i] * k
        self.a[i] = a + self.a[i] * k

    def blit(self, src, ox, oy):
        for y in range(src.h):
            so = y * src.w
            do = (y + oy) * self.w + ox
            self.r[do:do + src.w] = src.r[so:so + src.w]
            self.g[do:do + src.w] = src.g[so:so + src.w]
            self.b[do:do + src.w] = src.b[so:so + src.w]
            self.a[do:do + src.w] = src.a[so:so + src.w]

    def to_rgba8(self):
        w, h = self.w, self.h
        out = bytearray(w * h * 4)
        rr, gg, bb, aa = self.r, self.g, self.b, self.a
        for i in range(w * h):
            a = aa[i]
            if a <= 0.0:
                continue
            if a > 1.0:
                a = 1.0
            inv = 1.0 / a
            o = i * 4
            out[o] = int(clamp(rr[i] * inv) * 255.0 + 0.5)
            out[o + 1] = int(clamp(gg[i] * inv) * 255.0 + 0.5)
            out[o + 2] = int(clamp(bb[i] * inv) * 255.0 + 0.5)
            out[o + 3] = int(a * 255.0 + 0.5)
        bleed(out, w, h)
        return out


def bleed(buf, w, h):
    """Gives fully transparent pixels next to drawn ones the neighbours' colour,
    so linear filtering does not pull dark fringes into the edges."""
    src = bytes(buf)
    for y in range(h):
        for x in range(w):
            o = (y * w + x) * 4
            if src[o + 3]:
                continue
            r = g = b = n = 0
            for dy in (-1, 0, 1):
                yy = y + dy
                if yy < 0 or yy >= h:
                    continue
                for dx in (-1, 0, 1):
                    xx = x + dx
                    if xx < 0 or xx >= w:
                        continue
                    q = (yy * w + xx) * 4
                    if src[q + 3]:
                        r += src[q]
                        g += src[q + 1]
                        b += src[q + 2]
                        n += 1
            if n:
                buf[o] = r // n
                buf[o + 1] = g // n
                buf[o + 2] = b // n


def write_png(path, w, h, rgba):
    raw = bytearray()
    stride = w * 4
    for y in range(h):
        raw.append(0)
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


# --------------------------------------------------------------------------
# drawing primitives (sprite-centred coordinates, y down)


def paint(img, shader, box=None):
    """shader(x, y) -> (r, g, b, a) straight or None, x/y relative to the centre."""
    w, h = img.w, img.h
    cx, cy = w / 2.0, h / 2.0
    if box is None:
        x0, y0, x1, y1 = 0, 0, w, h
    else:
        x0 = max(0, int(math.floor(box[0] + cx)))
        y0 = max(0, int(math.floor(box[1] + cy)))
        x1 = min(w, int(math.ceil(box[2] + cx)) + 1)
        y1 = min(h, int(math.ceil(box[3] + cy)) + 1)
    for y in range(y0, y1):
        py = y + 0.5 - cy
        row = y * w
        for x in range(x0, x1):
            res = shader(x + 0.5 - cx, py)
            if res is not None:
                img.blend(row + x, res[0], res[1], res[2], res[3])


def fill(img, sdf, colour, alpha=1.0, box=None, soft=0.0):
    """Fills a shape; colour is (r, g, b) or a function (x, y, d) -> (r, g, b[, a])."""
    fn = callable(colour)

    def sh(x, y):
        d = sdf(x, y)
        a = (1.0 - smoothstep(-soft, soft, d)) if soft > 0 else cov(d)
        if a <= 0.0:
            return None
        c = colour(x, y, d) if fn else colour
        if len(c) > 3:
            a *= c[3]
        return (c[0], c[1], c[2], a * alpha)

    paint(img, sh, box)


def glow(img, sdf, colour, width, alpha, box=None):
    """A soft halo around (and inside) a shape, fading with distance."""

    def sh(x, y):
        d = sdf(x, y)
        if d <= 0:
            a = alpha
        else:
            t = d / width
            if t > 3.0:
                return None
            a = alpha * math.exp(-t * t)
        return (colour[0], colour[1], colour[2], a)

    paint(img, sh, box)


LIGHT = norm3(-0.5, -0.65, 1.0)
HALFV = norm3(LIGHT[0], LIGHT[1], LIGHT[2] + 1.0)


def solid(img, sdf, albedo, bevel=7.0, slope=1.25, ambient=0.5, diffuse=0.62, specular=0.55, shine=36.0,
          rim=0.55, rimw=1.8, shadow=0.34, shadow_off=(1.2, 2.6), gloss=0.38, gloss_ell=None):
    """A lit, bevelled object: the edge band of width `bevel` is a rounded slope
    whose normal comes from the distance gradient, lit from the top left.
    albedo(x, y, d) -> (r, g, b) or (r, g, b, a)."""
    w, h = img.w, img.h
    cx, cy = w / 2.0, h / 2.0
    D = [0.0] * (w * h)
    for y in range(h):
        py = y + 0.5 - cy
        for x in range(w):
            D[y * w + x] = sdf(x + 0.5 - cx, py)
    lx, ly, lz = LIGHT
    hx, hy, hz = HALFV
    sox, soy = shadow_off
    if gloss_ell is None:
        gloss_ell = (-6.0, -40.0, 40.0, 34.0)
    gex, gey, grx, gry = gloss_ell
    for y in range(h):
        py = y + 0.5 - cy
        for x in range(w):
            i = y * w + x
            px = x + 0.5 - cx
            d = D[i]
            sa = 0.0
            if shadow > 0.0:
                ds = sdf(px - sox, py - soy)
                if ds < 3.0:
                    sa = shadow * (1.0 - smoothstep(-2.5, 3.0, ds))
            c = cov(d)
            if c <= 0.0:
                if sa > 0.0:
                    img.blend(i, 0.05, 0.03, 0.12, sa)
                continue
            gx = (D[i + 1] if x + 1 < w else d) - (D[i - 1] if x > 0 else d)
            gy = (D[i + w] if y + 1 < h else d) - (D[i - w] if y > 0 else d)
            gl = math.sqrt(gx * gx + gy * gy)
            if gl > 1e-6:
                gx /= gl
                gy /= gl
            s = -d / bevel
            s = 0.0 if s < 0.0 else 1.0 if s > 1.0 else s
            k = slope * 2.0 * (1.0 - s)
            nx, ny, nz = norm3(k * gx, k * gy, 1.0)
            ndl = nx * lx + ny * ly + nz * lz
            lum = ambient + diffuse * (ndl if ndl > 0 else 0.0)
            ndh = nx * hx + ny * hy + nz * hz
            sp = specular * (ndh ** shine if ndh > 0 else 0.0)
            base = albedo(px, py, d)
            al = base[3] if len(base) > 3 else 1.0
            r = base[0] * lum + sp
            g = base[1] * lum + sp
            b = base[2] * lum + sp
            if rim > 0.0:
                e = (1.0 - smoothstep(0.0, rimw, -d)) * rim
                r = mix(r, base[0] * 0.32, e)
                g = mix(g, base[1] * 0.32, e)
                b = mix(b, base[2] * 0.32, e)
                al = mix(al, 1.0, e)
            if gloss > 0.0:
                ex = (px - gex) / grx
                ey = (py - gey) / gry
                ee = ex * ex + ey * ey
                if ee < 1.0:
                    ga = gloss * (1.0 - smoothstep(0.93, 1.0, ee)) * smoothstep(2.0, 5.5, -d)
                    ga *= 0.45 + 0.55 * (1.0 - ee)
                    r = mix(r, 1.0, ga)
                    g = mix(g, 1.0, ga)
                    b = mix(b, 1.0, ga)
                    al = mix(al, 1.0, ga)
            # the shadow shows through translucent bodies and the AA fringe
            img.blend(i, 0.05, 0.03, 0.12, sa)
            img.blend(i, clamp(r), clamp(g), clamp(b), c * al)


def sparkle_sdf(x, y, r, thin=0.16):
    """Four-pointed sparkle: a concave star made of two thin diamonds."""
    ax, ay = abs(x), abs(y)
    # L^0.5 "astroid" distance, scaled so the tips reach r
    v = math.sqrt(ax / r) + math.sqrt(ay / r)
    return (v - 1.0) * r * 0.5 - (thin * r if v < 0.2 else 0.0)


def draw_sparkle(img, x0, y0, r, colour=(1.0, 1.0, 1.0), halo=(1.0, 0.92, 0.6), alpha=1.0, ink=None):
    """ink: a dark rim of that colour around the sparkle, so it holds on light faces too."""
    box = (x0 - r * 1.6, y0 - r * 1.6, x0 + r * 1.6, y0 + r * 1.6)
    glow(img, lambda x, y: sd_circle(x - x0, y - y0, r * 0.12), halo, r * 0.45, 0.5 * alpha, box)
    if ink is not None:
        fill(img, lambda x, y: sparkle_sdf(x - x0, y - y0, r) - 1.8, ink, 0.9 * alpha, box)
    fill(img, lambda x, y: sparkle_sdf(x - x0, y - y0, r), colour, alpha, box)


# --------------------------------------------------------------------------
# pieces

COLOURS = {
    "red": (0.93, 0.19, 0.24),
    "orange": (1.0, 0.54, 0.1),
    "yellow": (1.0, 0.82, 0.12),
    "green": (0.22, 0.78, 0.3),
    "blue": (0.15, 0.52, 0.98),
    "purple": (0.65, 0.3, 0.95),
}
COLOUR_ORDER = ["red", "orange", "yellow", "green", "blue", "purple"]

_STAR = star_polygon(5, 34.5, 16.5, -math.pi / 2)
_HEX = regular_polygon(6, 31.0, -math.pi / 2)
_RHOMB = [(0.0, -30.5), (24.5, 0.0), (0.0, 30.5), (-24.5, 0.0)]


def shape_sdf(name):
    """The silhouette of each colour; the shapes differ so colour is never the only cue."""
    if name == "red":
        return lambda x, y: sd_circle(x, y, 31.5)
    if name == "orange":
        return lambda x, y: sd_rbox(x, y, 28.5, 28.5, 9.0)
    if name == "yellow":
        return lambda x, y: sd_polygon(x, y - 2.0, _STAR) - 2.5
    if name == "green":
        return lambda x, y: sd_polygon(x, y, _RHOMB) - 3.5
    if name == "blue":
        return lambda x, y: sd_polygon(x, y, _HEX) - 2.5
    if name == "purple":
        s = 54.0
        return lambda x, y: sd_heart(x / s, (31.0 - y) / s) * s - 2.0
    raise KeyError(name)


GLOSS = {
    "red": (-6.0, -38.0, 38.0, 32.0),
    "orange": (-6.0, -38.0, 40.0, 32.0),
    "yellow": (-4.0, -34.0, 30.0, 28.0),
    "green": (-4.0, -36.0, 26.0, 32.0),
    "blue": (-6.0, -38.0, 36.0, 32.0),
    "purple": (-6.0, -38.0, 40.0, 30.0),
}


def draw_piece(name):
    img = Img(78, 78)
    base = COLOURS[name]
    # a faint radial lift keeps large flat faces from looking dull
    def albedo(x, y, d):
        t = clamp(math.sqrt((x + 8) ** 2 + (y + 10) ** 2) / 46.0)
        return mixc(mixc(base, (1, 1, 1), 0.12), scalec(base, 0.86), t)

    solid(img, shape_sdf(name), albedo, gloss_ell=GLOSS[name])
    return img


def draw_colorball():
    img = Img(78, 78)
    R = 31.5

    def albedo(x, y, d):
        r = math.sqrt(x * x + y * y) / R
        a = math.atan2(y, x) / (2 * math.pi)
        c = hsv(a + 0.22 * r + 0.05, 0.78 - 0.35 * (1 - r), 1.0)
        return mixc(c, (1, 1, 1), 0.25 * (1 - r) ** 2)

    solid(img, lambda x, y: sd_circle(x, y, R), albedo, bevel=14.0, slope=1.0, specular=0.7, rim=0.45,
          gloss_ell=(-6.0, -36.0, 34.0, 30.0))
    # a little inner sparkle keeps it from reading as a plain ball
    draw_sparkle(img, 10.0, 8.0, 9.0, alpha=0.85)
    draw_sparkle(img, -12.0, 14.0, 5.0, alpha=0.7)
    return img


# --------------------------------------------------------------------------
# obstacles


def wood_colour(x, y, light, dark, seed, along_x=True):
    u, v = (x, y) if along_x else (y, x)
    n = fbm(u * 0.05, v * 0.35, seed)
    g = 0.5 + 0.5 * math.sin(v * 1.1 + 6.0 * n + 1.7 * math.sin(u * 0.08 + seed))
    g = g ** 3
    return mixc(light, dark, 0.15 + 0.55 * g + 0.2 * n)


def crate_albedo(banded):
    if banded:
        light, dark = (0.74, 0.46, 0.25), (0.45, 0.25, 0.12)
        fl, fd = (0.6, 0.36, 0.18), (0.36, 0.19, 0.09)
    else:
        light, dark = (0.93, 0.7, 0.42), (0.7, 0.47, 0.25)
        fl, fd = (0.8, 0.55, 0.3), (0.58, 0.37, 0.19)
    inner = 24.0
    steel_l, steel_d = (0.86, 0.89, 0.93), (0.42, 0.46, 0.53)

    def albedo(x, y, d):
        din = sd_rbox(x, y, inner, inner, 2.0)
        if din > 0:
            # frame: grain runs along each side
            along = abs(y) > abs(x)
            c = wood_colour(x, y, fl, fd, 3 if along else 5, along)
            # mitred corner seam
            seam = abs(abs(x) - abs(y))
            if seam < 1.2 and max(abs(x), abs(y)) > inner:
                c = scalec(c, 0.7 + 0.25 * seam)
            e = smoothstep(0.0, 2.2, din)
            c = mixc(scalec(c, 1.2), c, e)  # lit lip along the inner edge
        else:
            plank = int(math.floor((y + inner) / (2 * inner / 3.0)))
            c = wood_colour(x + plank * 17.0, y, light, dark, 11 + plank, True)
            fy = (y + inner) % (2 * inner / 3.0)
            gap = min(fy, 2 * inner / 3.0 - fy)
            if gap < 1.4 and plank > 0 and plank < 3 and fy < 2 * inner / 3.0:
                c = scalec(c, 0.55 + 0.3 * gap)
            # panel is recessed: shade its top and left inner edges
            sh = 1.0 - 0.4 * (1.0 - smoothstep(0.0, 4.0, -din)) * (1.0 if (x < 0 or y < 0) else 0.3)
            c = scalec(c, sh)
            # diagonal brace
            db = sd_segment(x, y, -inner + 3, inner - 3, inner - 3, -inner + 3, 4.6)
            if db < 0.5:
                bc = wood_colour(x - y, x + y, fl, fd, 21, True)
                t = cov(db)
                edge = 1.0 - smoothstep(0.0, 1.6, -db)
                bc = scalec(bc, 1.0 - 0.35 * edge)
                c = mixc(c, bc, t)
        if banded:
            for by in (-15.5, 15.5):
                dband = abs(y - by) - 5.0
                if dband < 0.5:
                    t = (y - by + 5.0) / 10.0
                    sc = mixc(steel_l, steel_d, clamp(t))
                    edge = 1.0 - smoothstep(0.0, 1.2, -dband)
                    sc = scalec(sc, 1.0 - 0.45 * edge)
                    for rx in (-22.0, 0.0, 22.0):
                        dr = sd_circle(x - rx, y - by, 2.3)
                        if dr < 0.5:
                            rc = mixc((1, 1, 1), steel_d, clamp((x - rx + y - by + 2.3) / 4.6))
                            sc = mixc(sc, rc, cov(dr))
                    c = mixc(c, sc, cov(dband))
            # corner plates
            for sx in (-1, 1):
                for sy in (-1, 1):
                    dp = sd_rbox(x - sx * 29.0, y - sy * 29.0, 6.5, 6.5, 2.0)
                    if dp < 0.5:
                        pc = mixc(steel_l, steel_d, clamp((y - sy * 29.0 + 6.5) / 13.0))
                        dn = sd_circle(x - sx * 29.0, y - sy * 29.0, 1.8)
                        if dn < 0.5:
                            pc = mixc(pc, (0.25, 0.27, 0.3), cov(dn))
                        c = mixc(c, pc, cov(dp))
        else:
            for sx in (-1, 1):
                for sy in (-1, 1):
                    dn = sd_circle(x - sx * 29.0, y - sy * 29.0, 1.8)
                    if dn < 0.5:
                        c = mixc(c, mixc((0.75, 0.75, 0.78), (0.25, 0.25, 0.28), clamp((x - sx * 29 + 1.8) / 3.6)), cov(dn))
        return c

    return albedo


def draw_crate(banded):
    img = Img(78, 78)
    solid(img, lambda x, y: sd_rbox(x, y, 33.0, 33.0, 4.0), crate_albedo(banded), bevel=3.0, slope=1.0,
          specular=0.25, rim=0.7, rimw=1.4, gloss=0.0)
    return img


def draw_ice():
    img = Img(78, 78)
    face = lambda x, y: sd_rbox(x, y, 23.0, 23.0, 5.0)
    cracks = [(6, 10, 14, 4), (14, 4, 22, 8), (14, 4, 17, -5), (6, 10, 2, 20), (-14, -4, -20, 2)]

    def albedo(x, y, d):
        edge = 1.0 - smoothstep(0.0, 9.0, -d)
        c = mixc((0.72, 0.9, 1.0), (0.36, 0.66, 0.95), 0.25 + 0.75 * edge)
        a = 0.58 + 0.37 * edge
        # frosty mottling
        n = fbm(x * 0.12, y * 0.12, 31)
        c = mixc(c, (1.0, 1.0, 1.0), 0.25 * n)
        # the front face outline of the cube
        df = abs(face(x, y)) - 0.8
        if df < 0.8:
            t = cov(df)
            lit = (x + y) < 0
            c = mixc(c, (1.0, 1.0, 1.0) if lit else (0.3, 0.58, 0.9), t * 0.8)
            a = mix(a, 0.95, t * 0.8)
        # diagonal shine streaks across the top-left
        for k0, wdt in ((-22.0, 3.5), (-13.0, 1.8)):
            ds = abs((x + y) * 0.7071 - k0) - wdt
            if ds < 0.5 and x < 6 and y < 6:
                t = cov(ds) * 0.75 * (1.0 - smoothstep(-10.0, 6.0, (x + y) * 0.5 + 8))
                c = mixc(c, (1.0, 1.0, 1.0), t)
                a = mix(a, 1.0, t)
        for (ax, ay, bx, by) in cracks:
            dc = sd_segment(x, y, ax, ay, bx, by, 0.55)
            if dc < 0.5:
                t = cov(dc) * 0.85
                c = mixc(c, (1.0, 1.0, 1.0), t)
                a = mix(a, 1.0, t)
        return (c[0], c[1], c[2], a)

    solid(img, lambda x, y: sd_rbox(x, y, 33.5, 33.5, 9.0), albedo, bevel=5.0, slope=1.3, specular=0.9,
          shine=50.0, rim=0.35, shadow=0.18, gloss=0.18, gloss_ell=(-8.0, -36.0, 38.0, 28.0))
    draw_sparkle(img, -17.0, -18.0, 6.0, halo=(0.8, 0.95, 1.0), alpha=0.9)
    return img


def rock_radius(a):
    return 31.0 + 1.6 * math.sin(3 * a + 0.8) + 1.1 * math.sin(5 * a + 2.1) + 0.7 * math.sin(8 * a + 0.3)


def draw_rock():
    img = Img(78, 78)

    def sdf(x, y):
        r = math.sqrt(x * x + (y * 1.05) ** 2)
        return (r - rock_radius(math.atan2(y, x))) * 0.92

    cracks = [(-4, -6, 5, 4), (5, 4, 4, 14), (5, 4, 14, 6), (-16, 8, -9, 16)]

    def albedo(x, y, d):
        n = fbm(x * 0.09 + 3, y * 0.09, 41)
        c = mixc((0.74, 0.74, 0.77), (0.42, 0.43, 0.47), n)
        sp = vnoise(x * 0.6, y * 0.6, 43)
        if sp > 0.78:
            c = scalec(c, 0.82)
        elif sp < 0.12:
            c = mixc(c, (0.9, 0.9, 0.93), 0.35)
        # flat facets: a few lighter planes
        f = math.sin(x * 0.16 - y * 0.11 + 1.0) * math.sin(x * 0.07 + y * 0.19)
        c = scalec(c, 1.0 + 0.08 * f)
        for (ax, ay, bx, by) in cracks:
            dc = sd_segment(x, y, ax, ay, bx, by, 0.7)
            if dc < 1.8:
                c = scalec(c, 1.0 - 0.45 * (1.0 - smoothstep(-0.2, 1.8, dc)))
                dl = sd_segment(x, y, ax + 0.9, ay + 0.9, bx + 0.9, by + 0.9, 0.5)
                if dl < 0.5:
                    c = mixc(c, (0.9, 0.9, 0.92), 0.5 * cov(dl))
        return c

    solid(img, sdf, albedo, bevel=11.0, slope=1.1, specular=0.25, shine=20.0, rim=0.6, gloss=0.0, ambient=0.45,
          diffuse=0.7)
    return img


# --------------------------------------------------------------------------
# tiles, cell backgrounds


# The dark rim of a goal tile: over 7:1 against a plain cell on the board, so the tiles to clear hold in
# greyscale and for weak colour vision, and around the piece that stands on them.
JELLY_RIM = (0.45, 0.04, 0.27)


def draw_jelly(layers):
    img = Img(78, 78)
    if layers == 1:
        body, edgec, a_in, a_edge = (1.0, 0.72, 0.84), (0.96, 0.45, 0.68), 0.5, 0.82
    else:
        body, edgec, a_in, a_edge = (0.97, 0.42, 0.68), (0.78, 0.16, 0.47), 0.74, 0.95
    sdf = lambda x, y: sd_rbox(x, y, 38.5, 38.5, 10.0)
    inner = lambda x, y: sd_rbox(x, y, 31.0, 31.0, 7.0)
    # one rim per layer: a second, inner rim tells the two-layer tile from the one-layer one
    rims = [lambda x, y: abs(sd_rbox(x, y, 35.0, 35.0, 8.5)) - 2.2]
    if layers == 2:
        rims.append(lambda x, y: abs(inner(x, y)) - 1.6)

    def col(x, y, d):
        e = 1.0 - smoothstep(0.0, 5.0, -d)
        c = mixc(body, edgec, e)
        a = mix(a_in, a_edge, e)
        # a soft light from the top
        c = mixc(c, (1.0, 1.0, 1.0), 0.18 * clamp(-y / 38.0))
        for rim in rims:
            t = cov(rim(x, y))
            if t > 0.0:
                c = mixc(c, JELLY_RIM, t)
                a = mix(a, 1.0, t)
        # glossy highlight
        ge = ((x + 12) / 22.0) ** 2 + ((y + 25) / 8.0) ** 2
        if ge < 1.0:
            t = 0.45 * (1.0 - smoothstep(0.6, 1.0, ge))
            c = mixc(c, (1.0, 1.0, 1.0), t)
            a = mix(a, 1.0, t)
        for (bx, by, br) in ((24.0, 22.0, 3.0), (17.0, 28.0, 1.8), (-26.0, 20.0, 2.2)):
            db = sd_circle(x - bx, y - by, br)
            if db < 0.5:
                t = cov(db) * 0.55
                c = mixc(c, (1.0, 0.96, 0.98), t)
                a = mix(a, 1.0, t)
        return (c[0], c[1], c[2], a)

    fill(img, sdf, col)
    return img


def draw_grid(dark):
    img = Img(77, 77)
    top, bot = ((0.86, 0.88, 0.97), (0.8, 0.82, 0.94)) if dark else ((0.97, 0.97, 1.0), (0.91, 0.92, 0.99))
    sdf = lambda x, y: sd_rbox(x, y, 38.5, 38.5, 6.0)

    def col(x, y, d):
        c = mixc(top, bot, clamp((y + 38.5) / 77.0))
        e = 1.0 - smoothstep(0.0, 2.0, -d)
        c = mixc(c, scalec(bot, 0.9), e * 0.6)
        return (c[0], c[1], c[2], 0.9)

    fill(img, sdf, col)
    return img


# --------------------------------------------------------------------------
# locks and transfer ends

STEEL = ((0.93, 0.95, 0.98), (0.48, 0.52, 0.6))
IRON = ((0.78, 0.8, 0.86), (0.28, 0.3, 0.38))


def chain_links(s, per_side):
    """Links round a square of half-size s: (x, y, angle, face_on)."""
    links = []
    sides = [((-s, -s), (1, 0)), ((s, -s), (0, 1)), ((s, s), (-1, 0)), ((-s, s), (0, -1))]
    step = 2.0 * s / per_side
    for (sx, sy), (dx, dy) in sides:
        for k in range(per_side):
            x = sx + dx * step * k
            y = sy + dy * step * k
            ang = math.atan2(dy, dx)
            if k == 0:
                ang += math.pi / 4  # corner link sits diagonally
            links.append((x, y, ang, k % 2 == 0, k == 0))
    return links


def draw_link(img, lx, ly, ang, face_on, metal, length=6.2, width=4.0):
    ca, sa = math.cos(ang), math.sin(ang)
    light, dark = metal

    def local(x, y):
        dx, dy = x - lx, y - ly
        return dx * ca + dy * sa, -dx * sa + dy * ca

    if face_on:
        def core(x, y):
            u, v = local(x, y)
            return abs(sd_rbox(u, v, length, width, width)) - 1.35
    else:
        def core(x, y):
            u, v = local(x, y)
            return sd_segment(u, v, -length + 1.0, 0.0, length - 1.0, 0.0, 1.7)
    box = (lx - 10, ly - 10, lx + 10, ly + 10)
    # dark outline so the chain reads on every piece colour
    fill(img, lambda x, y: core(x, y) - 0.9, (0.12, 0.12, 0.18), 0.85, box)

    def col(x, y, d):
        t = clamp(-d / 1.5)  # tube: brightest along its middle
        c = mixc(dark, light, 0.25 + 0.75 * t)
        up = clamp(0.5 - (y - ly) / 8.0)
        return mixc(c, (1.0, 1.0, 1.0), 0.25 * up * t)

    fill(img, core, col, 1.0, box)


def draw_padlock(img, cx, cy, body_l, body_d, scale=1.0):
    hw, hh = 9.0 * scale, 7.0 * scale
    sh_r = 5.2 * scale
    box = (cx - hw - 3, cy - hh - 2 * sh_r - 4, cx + hw + 3, cy + hh + 3)
    shackle = lambda x, y: abs(sd_rbox(x - cx, y - (cy - hh - 0.5 * sh_r + 1.5), sh_r, sh_r * 1.4, sh_r)) - 1.4 * scale
    fill(img, lambda x, y: shackle(x, y) - 0.9, (0.12, 0.12, 0.18), 0.85, box)
    fill(img, shackle, lambda x, y, d: mixc(STEEL[1], STEEL[0], 0.3 + 0.7 * clamp(-d / 1.4)), 1.0, box)
    body = lambda x, y: sd_rbox(x - cx, y - cy, hw, hh, 2.5 * scale)
    fill(img, lambda x, y: body(x, y) - 1.0, (0.12, 0.1, 0.12), 0.9, box)

    def bcol(x, y, d):
        t = clamp((y - cy + hh) / (2 * hh))
        c = mixc(body_l, body_d, t)
        e = 1.0 - smoothstep(0.0, 1.5, -d)
        c = mixc(c, scalec(body_d, 0.7), e * 0.6)
        if y - cy < -hh + 2.5 * scale:
            c = mixc(c, (1, 1, 1), 0.35)
        return c

    fill(img, body, bcol, 1.0, box)
    kh = lambda x, y: min(sd_circle(x - cx, y - cy + 1.2 * scale, 1.9 * scale),
                          sd_segment(x, y, cx, cy, cx, cy + 3.6 * scale, 0.9 * scale))
    fill(img, kh, (0.2, 0.12, 0.08), 1.0, box)


def draw_chain(img, s, per_side, metal, length, width):
    links = chain_links(s, per_side)
    for face in (False, True):  # edge-on links first, the face-on ones pass over them
        for (x, y, a, f, corner) in links:
            if f == face:
                draw_link(img, x, y, a, f, metal, length * (0.75 if corner else 1.0), width)


def draw_lock(double):
    img = Img(78, 78)
    if double:
        draw_chain(img, 21.5, 4, IRON, 5.2, 3.4)
        draw_chain(img, 30.5, 6, IRON, 6.0, 3.8)
        draw_padlock(img, 0.0, 28.0, (0.95, 0.5, 0.42), (0.62, 0.18, 0.16), 1.1)
    else:
        draw_chain(img, 30.5, 6, STEEL, 6.0, 3.8)
        draw_padlock(img, 0.0, 28.0, (1.0, 0.86, 0.4), (0.8, 0.52, 0.1))
    return img


def draw_transfer(send):
    """A portal mark sitting on a cell edge: the upper half of the image is in
    the upper cell. Both arrows point down, the way pieces travel."""
    img = Img(70, 24)
    py = 4.0 if send else -4.0
    rim_c = (0.35, 0.92, 1.0) if send else (0.55, 1.0, 0.65)
    ell = lambda x, y: sd_ellipse(x, y - py, 29.0, 4.5)
    glow(img, ell, rim_c, 1.8, 0.5)

    def hole(x, y, d):
        t = clamp(-d / 4.5)
        return mixc((0.3, 0.2, 0.55), (0.07, 0.03, 0.18), t)

    fill(img, ell, hole, 0.95)
    fill(img, lambda x, y: abs(ell(x, y)) - 0.9, lambda x, y, d: mixc(rim_c, (1, 1, 1), 0.5 * clamp(-d)), 1.0)
    # into the hole for the sender, out of it for the receiver
    tips = (-4.6, -0.4) if send else (4.4, 8.5)
    for k, tip in enumerate(tips):
        chev = lambda x, y, tip=tip: min(sd_segment(x, y, -6.0, tip - 4.2, 0.0, tip, 1.3),
                                         sd_segment(x, y, 6.0, tip - 4.2, 0.0, tip, 1.3))
        fill(img, lambda x, y: chev(x, y) - 0.9, (0.1, 0.08, 0.2), 0.7)
        fill(img, chev, mixc(rim_c, (1, 1, 1), 0.75 if (k == 0) == send else 0.45))
    return img


# --------------------------------------------------------------------------
# special-piece covers


def tint_light(c):
    return mixc(c, (1.0, 1.0, 1.0), 0.35)


# The dark of the special pieces' markers: a light mark inside a rim of it reads on every colour, also in
# greyscale, where the colour of a piece is gone.
INK = (0.07, 0.05, 0.12)


def draw_cover_line(name, vertical):
    img = Img(78, 78)
    base = COLOURS[name]
    tl = tint_light(base)
    dark = scalec(base, 0.45)

    def uv(x, y):
        return (y, x) if vertical else (x, y)

    # a light band across the piece in a dark rim, with a dark line along it: the direction it clears
    band = lambda x, y: sd_rbox(*uv(x, y), 26.0, 9.5, 9.5)
    fill(img, lambda x, y: band(x, y) - 2.4, INK, 0.9)
    fill(img, band, lambda x, y, d: mixc((1.0, 1.0, 1.0), tl, 0.3 * clamp(-d / 9.5)), 0.92)
    fill(img, lambda x, y: sd_rbox(*uv(x, y), 19.0, 1.7, 1.7), dark, 0.9)
    # arrow heads at both ends, pointing outwards
    for sgn in (-1.0, 1.0):
        tri = [(sgn * 35.0, 0.0), (sgn * 26.0, -9.5), (sgn * 26.0, 9.5)]
        ar = lambda x, y, tri=tri: sd_polygon(*uv(x, y), tri) - 0.8
        glow(img, ar, tl, 2.0, 0.6)
        fill(img, lambda x, y: ar(x, y) - 2.2, INK, 0.9)
        fill(img, ar, lambda x, y, d: mixc(tl, (1, 1, 1), 0.6 + 0.4 * clamp(-d / 3.0)))
    return img


def draw_cover_aoe(name):
    img = Img(78, 78)
    base = COLOURS[name]
    tl = tint_light(base)
    # a thick light ring in a dark rim round the piece, with sparkles on it
    ring = lambda x, y: abs(sd_circle(x, y, 31.5)) - 2.8
    glow(img, ring, tl, 2.4, 0.75)
    fill(img, lambda x, y: ring(x, y) - 2.2, INK, 0.9)
    fill(img, ring, (1.0, 1.0, 1.0))
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        draw_sparkle(img, 31.5 * math.cos(a), 31.5 * math.sin(a), 7.5, halo=tl, ink=INK)
    return img


def draw_cover_cai():
    img = Img(78, 78)
    draw_sparkle(img, 16.0, -17.0, 13.0, ink=INK)
    draw_sparkle(img, -19.0, 12.0, 8.0, halo=(0.8, 0.9, 1.0), ink=INK)
    draw_sparkle(img, 19.0, 19.0, 6.0, halo=(1.0, 0.75, 0.95), ink=INK)
    draw_sparkle(img, -12.0, -22.0, 4.5, ink=INK)
    return img


# --------------------------------------------------------------------------
# effects


def draw_pop():
    img = Img(124, 124)
    glow(img, lambda x, y: sd_circle(x, y, 6.0), (1.0, 0.85, 0.45), 22.0, 0.55)
    rays = star_polygon(10, 58.0, 13.0, -math.pi / 2)

    def raycol(x, y, d):
        r = math.sqrt(x * x + y * y)
        t = clamp(r / 58.0)
        c = mixc((1.0, 1.0, 0.92), (1.0, 0.75, 0.3), t)
        return (c[0], c[1], c[2], 1.0 - t * t)

    fill(img, lambda x, y: sd_polygon(x, y, rays), raycol, 0.85, soft=1.5)
    glow(img, lambda x, y: sd_circle(x, y, 9.0), (1.0, 1.0, 1.0), 6.0, 1.0)
    for k in range(8):
        a = k * math.pi / 4 + math.pi / 8
        draw_sparkle(img, 42.0 * math.cos(a), 42.0 * math.sin(a), 6.0 if k % 2 else 4.0)
    return img


def draw_beam(vertical, length=360, thick=60):
    w, h = (thick, length) if vertical else (length, thick)
    img = Img(w, h)
    half = length / 2.0

    def sh(x, y):
        u, v = (y, x) if vertical else (x, y)
        end = smoothstep(half, half - 70.0, abs(u))
        av = abs(v)
        core = math.exp(-(av / 5.0) ** 2)
        halo = math.exp(-(av / 14.0) ** 2)
        a = (0.95 * core + 0.55 * halo) * end
        if a < 0.002:
            return None
        c = mixc((1.0, 0.86, 0.4), (1.0, 1.0, 1.0), core)
        return (c[0], c[1], c[2], a)

    paint(img, sh)
    return img


def draw_ring():
    img = Img(240, 240)

    def sh(x, y):
        r = math.sqrt(x * x + y * y)
        dr = r - 104.0
        core = math.exp(-(dr / 3.5) ** 2)
        halo = math.exp(-(dr / 7.5) ** 2) * (smoothstep(119.5, 110.0, r) if r > 104.0 else 1.0)
        inside = 0.16 * smoothstep(40.0, 104.0, r) if r < 104.0 else 0.0
        a = 0.95 * core + 0.6 * halo + inside
        if a < 0.002:
            return None
        c = mixc((1.0, 0.82, 0.4), (1.0, 1.0, 1.0), core)
        return (c[0], c[1], c[2], clamp(a))

    paint(img, sh)
    return img


# --------------------------------------------------------------------------
# background


def background_rgba(w=720, h=1280):
    top, mid, bot = (0.49, 0.6, 0.92), (0.47, 0.44, 0.84), (0.3, 0.24, 0.6)
    rng = Rng(2024)
    bokeh = []
    for _ in range(14):
        cx = rng.uniform(-40, w + 40)
        cy = rng.uniform(-40, h + 40)
        r = rng.uniform(30, 120)
        a = rng.uniform(0.05, 0.13)
        c = [(1.0, 1.0, 1.0), (0.85, 0.75, 1.0), (0.7, 0.9, 1.0), (1.0, 0.8, 0.95)][int(rng.next() * 4)]
        bokeh.append((cx, cy, r, a, c))
    # per-row base colour and per-column vignette: separable, so cheap
    rows = []
    for y in range(h):
        t = y / (h - 1)
        c = mixc(top, mid, t / 0.5) if t < 0.5 else mixc(mid, bot, (t - 0.5) / 0.5)
        rows.append(c)
    vx = [1.0 - 0.12 * ((x - w / 2) / (w / 2)) ** 2 for x in range(w)]
    fr = [[0.0] * w for _ in range(h)]
    fg = [[0.0] * w for _ in range(h)]
    fb = [[0.0] * w for _ in range(h)]
    for y in range(h):
        cr, cg, cb = rows[y]
        vy = 1.0 - 0.1 * ((y - h / 2) / (h / 2)) ** 2
        rr, gg, bb = fr[y], fg[y], fb[y]
        for x in range(w):
            v = vx[x] * vy
            rr[x] = cr * v
            gg[x] = cg * v
            bb[x] = cb * v
    for (cx, cy, r, a, c) in bokeh:
        y0, y1 = max(0, int(cy - r - 2)), min(h, int(cy + r + 3))
        x0, x1 = max(0, int(cx - r - 2)), min(w, int(cx + r + 3))
        for y in range(y0, y1):
            dy = y + 0.5 - cy
            rr, gg, bb = fr[y], fg[y], fb[y]
            for x in range(x0, x1):
                dx = x + 0.5 - cx
                d = math.sqrt(dx * dx + dy * dy)
                if d >= r + 1.5:
                    continue
                # soft disc, a touch brighter at its rim like a lens highlight
                k = a * (1.0 - smoothstep(r * 0.82, r + 1.5, d)) * (0.7 + 0.3 * smoothstep(0.3 * r, 0.85 * r, d))
                rr[x] += (c[0] - rr[x]) * k
                gg[x] += (c[1] - gg[x]) * k
                bb[x] += (c[2] - bb[x]) * k
    # 4x4 ordered dither hides the banding of a slow 8-bit gradient
    bayer = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5]
    out = bytearray(w * h * 4)
    for y in range(h):
        rr, gg, bb = fr[y], fg[y], fb[y]
        brow = bayer[(y & 3) * 4:(y & 3) * 4 + 4]
        o = y * w * 4
        for x in range(w):
            dth = (brow[x & 3] + 0.5) / 16.0
            out[o] = min(255, int(rr[x] * 255.0 + dth))
            out[o + 1] = min(255, int(gg[x] * 255.0 + dth))
            out[o + 2] = min(255, int(bb[x] * 255.0 + dth))
            out[o + 3] = 255
            o += 4
    return out


# --------------------------------------------------------------------------
# skeletons and atlases


def k(*rows):
    # every number a float, so a reader that insists on reals never meets a bare 0
    return [[float(v) for v in r] for r in rows]


def to_json(v, ind=""):
    """Indented JSON with each key list on one line, so the files read like tables."""
    if isinstance(v, dict):
        if all(not isinstance(e, (dict, list)) for e in v.values()):
            return json.dumps(v, separators=(", ", ": "))
        inner = ind + "  "
        items = ["%s%s: %s" % (inner, json.dumps(key), to_json(val, inner)) for key, val in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + ind + "}"
    if isinstance(v, list) and all(isinstance(e, dict) for e in v) and v:
        inner = ind + "  "
        return "[\n" + ",\n".join(inner + to_json(e, inner) for e in v) + "\n" + ind + "]"
    return json.dumps(v, separators=(", ", ": "))


ANIM_REMOVE_PIECE = {
    "duration": 0.35,
    "keys": {"scale": k((0, 1.0), (0.08, 1.18), (0.35, 0.0)),
             "opacity": k((0, 1.0), (0.16, 1.0), (0.35, 0.0))},
    "events": [{"time": 0.16, "name": "fall", "string": "fall"}],
}
# landing squash; the offset keeps the bottom edge roughly where it was
ANIM_DOWN = {
    "duration": 0.25,
    "keys": {"scalex": k((0, 1.0), (0.07, 1.08), (0.15, 0.97), (0.25, 1.0)),
             "scaley": k((0, 1.0), (0.07, 0.88), (0.15, 1.03), (0.25, 1.0)),
             "offset": k((0, 0.0, 0.0), (0.07, 0.0, -4.5), (0.15, 0.0, 1.0), (0.25, 0.0, 0.0))},
}
ANIM_STATIC_BREATHE = {"duration": 2.0, "keys": {"scale": k((0, 1.0), (1.0, 1.02), (2.0, 1.0))}}
ANIM_STATIC_STILL = {"duration": 1.0, "keys": {"scale": k((0, 1.0), (1.0, 1.0))}}
ANIM_REMOVE_FADE = {
    "duration": 0.3,
    "keys": {"scale": k((0, 1.0), (0.08, 1.12), (0.3, 0.0)),
             "opacity": k((0, 1.0), (0.12, 1.0), (0.3, 0.0))},
    "events": [{"time": 0.13, "name": "fall", "string": "fall"}],
}
ANIM_REMOVE_BURST = {
    "duration": 0.3,
    "keys": {"scale": k((0, 1.0), (0.3, 1.35)),
             "opacity": k((0, 1.0), (0.1, 1.0), (0.3, 0.0))},
    "events": [{"time": 0.13, "name": "fall", "string": "fall"}],
}
ANIM_COVER_STATIC = {"duration": 1.2, "keys": {"scale": k((0, 1.0), (0.6, 1.04), (1.2, 1.0)),
                                               "opacity": k((0, 0.85), (0.6, 1.0), (1.2, 0.85))}}
ANIM_POP = {"duration": 0.3, "keys": {"scale": k((0, 0.35), (0.1, 1.0), (0.3, 1.3)),
                                      "opacity": k((0, 1.0), (0.12, 1.0), (0.3, 0.0)),
                                      "rotation": k((0, 0.0), (0.3, 20.0))}}
# beams shoot out from the special piece's cell; at full length they span a
# board from any cell (the board is about 675 points wide)
ANIM_BEAM_H = {"duration": 0.35, "region": "beam_h",
               "keys": {"scalex": k((0, 0.3), (0.12, 2.0), (0.35, 4.0)),
                        "scaley": k((0, 0.5), (0.06, 1.2), (0.35, 0.3)),
                        "opacity": k((0, 1.0), (0.15, 1.0), (0.35, 0.0))}}
ANIM_BEAM_V = {"duration": 0.35, "region": "beam_v",
               "keys": {"scaley": k((0, 0.3), (0.12, 2.0), (0.35, 4.0)),
                        "scalex": k((0, 0.5), (0.06, 1.2), (0.35, 0.3)),
                        "opacity": k((0, 1.0), (0.15, 1.0), (0.35, 0.0))}}
ANIM_RING = {"duration": 0.35, "region": "ring",
             "keys": {"scale": k((0, 0.25), (0.2, 1.0), (0.35, 1.2)),
                      "opacity": k((0, 1.0), (0.18, 1.0), (0.35, 0.0))}}


class Page:
    def __init__(self, name, w, h):
        self.name, self.w, self.h = name, w, h
        self.img = Img(w, h)
        self.regions = []

    def add(self, region, sprite, x, y):
        assert x >= 0 and y >= 0 and x + sprite.w <= self.w and y + sprite.h <= self.h, region
        self.img.blit(sprite, x, y)
        self.regions.append((region, x, y, sprite.w, sprite.h))


def atlas_text(pages):
    out = []
    for p in pages:
        out += ["", p.name, "size: %d,%d" % (p.w, p.h), "format: RGBA8888", "filter: Linear,Linear", "repeat: none"]
        for (name, x, y, w, h) in p.regions:
            out += [name, "  rotate: false", "  xy: %d, %d" % (x, y), "  size: %d, %d" % (w, h),
                    "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
    return "\n".join(out) + "\n"


def write_resource(stem, page, skins, animations):
    """stem is relative to assets/, e.g. OBJ/basic/basic; the page lives beside it."""
    folder = os.path.join(ASSETS, os.path.dirname(stem))
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, page.name), page.w, page.h, page.img.to_rgba8())
    with open(os.path.join(ASSETS, stem + ".atlas"), "w", newline="\n") as f:
        f.write(atlas_text([page]))
    skel = {"skins": {s: {"region": r} for s, r in skins}, "animations": animations}
    with open(os.path.join(ASSETS, stem + ".json"), "w", newline="\n") as f:
        f.write(to_json(skel) + "\n")


def build_basic():
    page = Page("basic.png", 512, 256)
    spots = {"red": (82, 2), "orange": (162, 2), "yellow": (242, 2), "green": (322, 2), "blue": (402, 2),
             "purple": (2, 162)}
    for name in COLOUR_ORDER:
        page.add(name, draw_piece(name), *spots[name])
    page.add("colorball", draw_colorball(), 82, 162)
    skins = [(n, n) for n in COLOUR_ORDER] + [("colorball", "colorball")]
    write_resource("OBJ/basic/basic", page, skins,
                   {"static": ANIM_STATIC_BREATHE, "remove": ANIM_REMOVE_PIECE, "down": ANIM_DOWN})


def build_obstacle():
    page = Page("obstacle.png", 512, 256)
    page.add("ice", draw_ice(), 2, 2)
    page.add("rock", draw_rock(), 82, 2)
    page.add("crate", draw_crate(False), 242, 2)
    page.add("crate2", draw_crate(True), 322, 2)
    skins = [(n, n) for n in ("crate", "crate2", "ice", "rock")]
    write_resource("OBJ/obstacle/obstacle", page, skins,
                   {"static": ANIM_STATIC_STILL, "remove": ANIM_REMOVE_PIECE, "down": ANIM_DOWN})


def build_board():
    page = Page("board.png", 256, 256)
    page.add("D", draw_jelly(1), 2, 2)
    page.add("D2", draw_jelly(2), 82, 2)
    write_resource("SUB/board/board", page, [("D", "D"), ("D2", "D2")],
                   {"static": ANIM_STATIC_STILL, "remove": ANIM_REMOVE_FADE})


def build_grids():
    for n, dark in (("grid_1", False), ("grid_2", True)):
        page = Page(n + ".png", 128, 128)
        page.add(n, draw_grid(dark), 2, 2)
        write_resource("SUB/%s/%s" % (n, n), page, [("default", n)], {"static": ANIM_STATIC_STILL})


def build_lock():
    page = Page("lock.png", 256, 128)
    page.add("lock", draw_lock(False), 2, 2)
    page.add("lock2", draw_lock(True), 82, 2)
    write_resource("OBJ/lock/lock", page, [("lock", "lock"), ("lock2", "lock2")],
                   {"static": ANIM_STATIC_STILL, "remove": ANIM_REMOVE_BURST})


def build_transfer():
    page = Page("transfer.png", 128, 64)
    page.add("send", draw_transfer(True), 2, 2)
    page.add("recv", draw_transfer(False), 2, 30)
    write_resource("OBJ/transfer/transfer", page, [("send", "send"), ("recv", "recv")],
                   {"static": ANIM_STATIC_STILL, "remove": ANIM_REMOVE_FADE})


def build_cover():
    page = Page("cover.png", 512, 512)
    skins = []
    slot = 0
    for name in COLOUR_ORDER:
        for kind in ("h_", "v_", "aoe_"):
            if kind == "aoe_":
                sprite = draw_cover_aoe(name)
            else:
                sprite = draw_cover_line(name, kind == "v_")
            page.add(kind + name, sprite, 2 + (slot % 6) * 82, 2 + (slot // 6) * 82)
            skins.append((kind + name, kind + name))
            slot += 1
    page.add("cai", draw_cover_cai(), 2 + (slot % 6) * 82, 2 + (slot // 6) * 82)
    skins.append(("cai", "cai"))
    write_resource("OBJ/cover/cover", page, skins, {"static": ANIM_COVER_STATIC, "remove": ANIM_REMOVE_BURST})


def build_pop():
    page = Page("pop.png", 128, 128)
    page.add("pop", draw_pop(), 2, 2)
    write_resource("FX/pop/pop", page, [("default", "pop")], {"add": ANIM_POP})


def build_impulse():
    page = Page("impulse.png", 512, 512)
    page.add("beam_h", draw_beam(False), 2, 2)
    page.add("ring", draw_ring(), 2, 66)
    page.add("beam_v", draw_beam(True), 246, 66)
    write_resource("FX/impulse/impulse", page, [("default", "beam_h")],
                   {"h": ANIM_BEAM_H, "v": ANIM_BEAM_V, "aoe": ANIM_RING})


def build_background():
    w, h = 720, 1280
    write_png(os.path.join(ASSETS, "start_page_interface_images", "mainBMGByAll.png"), w, h, background_rgba(w, h))


BUILDERS = [build_basic, build_obstacle, build_board, build_grids, build_lock, build_transfer, build_cover,
            build_pop, build_impulse, build_background]


def main():
    names = sys.argv[1:]
    for b in BUILDERS:
        if names and b.__name__[len("build_"):] not in names:
            continue
        b()


if __name__ == "__main__":
    main()

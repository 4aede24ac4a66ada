#!/usr/bin/env python3
"""Draws the art of Vantrel's screens and dialogs: panels, buttons, check boxes,
stars, the star bar, booster icons, the level map rows, the HUD and the start
screen.

Run from anywhere: python3 tools/art/gen_ui_art.py [name-prefix ...]
It reuses the distance-field drawing of gen_art.py, so the screens share the
board's light, gloss and palette. Standard library only; the output is
byte-identical from run to run. No image carries text: the game draws every
word and number with its bitmap fonts.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_art as ga  # noqa: E402
from gen_art import (Img, clamp, fill, glow, mixc, paint, scalec, sd_circle, sd_polygon,  # noqa: E402
                     sd_rbox, sd_segment, smoothstep, solid, star_polygon)

ASSETS = ga.ASSETS

# --------------------------------------------------------------------------
# palette: the board's purple night sky and its candy colours

INK = (0.16, 0.08, 0.3)  # outlines and shadows of icons
RIM = (0.34, 0.2, 0.62)  # panel rims, the background's deep purple
CREAM_TOP = (1.0, 0.98, 0.94)
CREAM_BOT = (0.93, 0.88, 0.99)
WELL = (0.42, 0.3, 0.7)  # sunken wells that hold numbers
GOLD = (1.0, 0.82, 0.12)  # the yellow piece
BUTTON = {
    "green": ga.COLOURS["green"],
    "orange": ga.COLOURS["orange"],
    "red": ga.COLOURS["red"],
    "blue": ga.COLOURS["blue"],
    "purple": ga.COLOURS["purple"],
}
SHADOW = (0.05, 0.03, 0.12)


def gray(c):
    v = 0.3 * c[0] + 0.55 * c[1] + 0.15 * c[2]
    return mixc((v, v, v), (0.62, 0.6, 0.66), 0.5)


def soft_shadow(img, sdf, dx, dy, width, alpha):
    glow(img, lambda x, y: sdf(x - dx, y - dy), SHADOW, width, alpha)


# --------------------------------------------------------------------------
# panels


def panel(w, h, radius=36, rim=10, top=CREAM_TOP, bot=CREAM_BOT, rim_col=RIM, margin=18):
    """A rounded card with a dark rim, a bevelled edge and a soft drop shadow."""
    img = Img(w + 2 * margin, h + 2 * margin)
    hx, hy = w / 2.0, h / 2.0
    outer = lambda x, y: sd_rbox(x, y, hx, hy, radius)
    inner = lambda x, y: sd_rbox(x, y + 2, hx - rim, hy - rim, max(4, radius - rim))
    soft_shadow(img, outer, 0, 7, 7.0, 0.45)
    solid(img, outer, lambda x, y, d: mixc(scalec(rim_col, 1.15), rim_col, clamp((y + hy) / h)), bevel=rim,
          shadow=0.0, gloss=0.0, specular=0.3)

    def body(x, y, d):
        t = clamp((y + hy) / h)
        c = mixc(top, bot, t)
        # an inner shade along the top edge reads as a lip the rim casts
        c = mixc(c, scalec(bot, 0.8), 0.55 * (1.0 - smoothstep(0.0, 9.0, -d)) * (1.0 - t))
        return c

    fill(img, inner, body)
    return img


def well(w, h, radius=None, col=WELL, alpha=0.85, margin=4):
    """A sunken slot: darker at its top edge, as if lit from above."""
    img = Img(w + 2 * margin, h + 2 * margin)
    hx, hy = w / 2.0, h / 2.0
    r = min(hx, hy) if radius is None else radius
    sdf = lambda x, y: sd_rbox(x, y, hx, hy, r)

    def c(x, y, d):
        t = clamp((y + hy) / h)
        k = 0.7 + 0.3 * t
        e = 1.0 - smoothstep(0.0, 6.0, -d)
        base = mixc(scalec(col, k), scalec(col, 0.55), e * (1.0 - t))
        # light catches the lower lip
        base = mixc(base, (1, 1, 1), 0.35 * e * t)
        return base

    fill(img, sdf, c, alpha)
    return img


def ribbon(w, h, col):
    """A banner with folded tails for dialog titles."""
    img = Img(w + 20, h + 24)
    hx, hy = w / 2.0, h / 2.0
    tail = hx * 0.2
    band = lambda x, y: sd_rbox(x, y, hx - tail, hy - 6, 14)
    left = [(-hx, -hy + 22), (-hx + tail * 1.6, -hy + 22), (-hx + tail * 1.6, hy + 2), (-hx, hy + 2),
            (-hx + tail * 0.7, 13.0)]  # the notch of the swallow tail
    right = [(-px, py) for (px, py) in reversed(left)]
    tails = lambda x, y: min(sd_polygon(x, y, left), sd_polygon(x, y, right)) - 3
    dark = scalec(col, 0.62)
    soft_shadow(img, lambda x, y: min(band(x, y), tails(x, y)), 0, 5, 5.0, 0.4)
    solid(img, tails, lambda x, y, d: dark, bevel=5, shadow=0.0, gloss=0.0)
    solid(img, band, lambda x, y, d: mixc(mixc(col, (1, 1, 1), 0.15), scalec(col, 0.85), clamp((y + hy) / h)),
          bevel=8, shadow=0.0, gloss=0.3, gloss_ell=(0.0, -hy - 2, hx * 0.8, hy * 0.9))
    return img


# --------------------------------------------------------------------------
# icons as distance fields (y down, centred); drawn white over an ink outline


def ring_arc(x, y, r, t, a0, a1):
    """A ring of radius r and half-thickness t between angles a0 and a1 (radians, y down)."""
    a = math.atan2(y, x)
    mid = (a0 + a1) / 2.0
    half = (a1 - a0) / 2.0
    da = (a - mid + math.pi) % (2 * math.pi) - math.pi
    if abs(da) <= half:
        return abs(math.sqrt(x * x + y * y) - r) - t
    e0 = (r * math.cos(a0), r * math.sin(a0))
    e1 = (r * math.cos(a1), r * math.sin(a1))
    return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - t


def icon_play(s):
    tri = [(-0.36 * s, -0.45 * s), (0.5 * s, 0.0), (-0.36 * s, 0.45 * s)]
    return lambda x, y: sd_polygon(x, y, tri) - 0.06 * s


def icon_next(s):
    a = [(-0.55 * s, -0.42 * s), (0.05 * s, 0.0), (-0.55 * s, 0.42 * s)]
    b = [(-0.05 * s, -0.42 * s), (0.55 * s, 0.0), (-0.05 * s, 0.42 * s)]
    return lambda x, y: min(sd_polygon(x, y, a), sd_polygon(x, y, b)) - 0.05 * s


def icon_back(s):
    head = [(-0.55 * s, 0.0), (0.0, -0.45 * s), (0.0, 0.45 * s)]
    return lambda x, y: min(sd_polygon(x, y, head) - 0.04 * s,
                            sd_rbox(x - 0.22 * s, y, 0.3 * s, 0.15 * s, 0.06 * s))


def icon_retry(s):
    r, t = 0.36 * s, 0.1 * s
    a0, a1 = -math.pi * 0.35, math.pi * 1.3
    tip = (r * math.cos(a0), r * math.sin(a0))
    head = [(tip[0] - 0.22 * s, tip[1] - 0.2 * s), (tip[0] + 0.26 * s, tip[1] - 0.02 * s),
            (tip[0] - 0.02 * s, tip[1] + 0.3 * s)]
    return lambda x, y: min(ring_arc(x, y, r, t, a0, a1), sd_polygon(x, y, head) - 0.03 * s)


def icon_close(s):
    k = 0.32 * s
    t = 0.11 * s
    return lambda x, y: min(sd_segment(x, y, -k, -k, k, k, t), sd_segment(x, y, -k, k, k, -k, t))


def icon_menu(s):
    # four tiles: the level map
    q = 0.19 * s
    g = 0.23 * s
    return lambda x, y: min(sd_rbox(x - g, y - g, q, q, 0.07 * s), sd_rbox(x + g, y - g, q, q, 0.07 * s),
                            sd_rbox(x - g, y + g, q, q, 0.07 * s), sd_rbox(x + g, y + g, q, q, 0.07 * s))


def icon_pause(s):
    return lambda x, y: min(sd_rbox(x - 0.18 * s, y, 0.1 * s, 0.36 * s, 0.05 * s),
                            sd_rbox(x + 0.18 * s, y, 0.1 * s, 0.36 * s, 0.05 * s))


def icon_quit(s):
    r, t = 0.34 * s, 0.09 * s
    return lambda x, y: min(ring_arc(x, y, r, t, -math.pi * 0.28, math.pi * 1.28),
                            sd_segment(x, y, 0.0, -0.5 * s, 0.0, -0.05 * s, t))


def icon_speaker(s):
    body = [(-0.42 * s, -0.14 * s), (-0.2 * s, -0.14 * s), (0.05 * s, -0.38 * s), (0.05 * s, 0.38 * s),
            (-0.2 * s, 0.14 * s), (-0.42 * s, 0.14 * s)]
    return lambda x, y: min(sd_polygon(x, y, body) - 0.04 * s,
                            ring_arc(x + 0.02 * s, y, 0.22 * s, 0.055 * s, -0.85, 0.85),
                            ring_arc(x + 0.02 * s, y, 0.4 * s, 0.055 * s, -0.85, 0.85))


def icon_note(s):
    return lambda x, y: min(sd_circle(x + 0.22 * s, y - 0.26 * s, 0.15 * s),
                            sd_circle(x - 0.24 * s, y - 0.18 * s, 0.15 * s),
                            sd_rbox(x + 0.09 * s, y + 0.04 * s, 0.045 * s, 0.3 * s, 0.02 * s),
                            sd_rbox(x - 0.37 * s, y + 0.12 * s, 0.045 * s, 0.3 * s, 0.02 * s),
                            sd_polygon(x, y, [(-0.13 * s, -0.2 * s), (0.41 * s, -0.36 * s),
                                              (0.41 * s, -0.2 * s), (-0.13 * s, -0.04 * s)]))


def icon_slash(s):
    k = 0.42 * s
    return lambda x, y: sd_segment(x, y, -k, -k, k, k, 0.08 * s)


def icon_swap(s):
    """Two opposed arrows: a move."""
    up = [(-0.2 * s, -0.5 * s), (0.1 * s, -0.2 * s), (-0.5 * s, -0.2 * s)]
    dn = [(0.2 * s, 0.5 * s), (-0.1 * s, 0.2 * s), (0.5 * s, 0.2 * s)]
    return lambda x, y: min(sd_polygon(x, y, up), sd_polygon(x, y, dn),
                            sd_rbox(x + 0.2 * s, y + 0.05 * s, 0.08 * s, 0.28 * s, 0.03 * s),
                            sd_rbox(x - 0.2 * s, y - 0.05 * s, 0.08 * s, 0.28 * s, 0.03 * s)) - 0.02 * s


def icon_plus(s):
    return lambda x, y: min(sd_rbox(x, y, 0.38 * s, 0.11 * s, 0.05 * s), sd_rbox(x, y, 0.11 * s, 0.38 * s, 0.05 * s))


ICONS = {"play": icon_play, "next": icon_next, "back": icon_back, "retry": icon_retry, "close": icon_close,
         "menu": icon_menu, "pause": icon_pause, "quit": icon_quit, "speaker": icon_speaker, "note": icon_note,
         "swap": icon_swap, "plus": icon_plus}


def draw_icon(img, sdf, ox, oy, col=(1, 1, 1), ink=INK, outline=3.0, alpha=1.0):
    """A white glyph with a dark outline and a faint drop, readable on any button colour."""
    f = lambda x, y: sdf(x - ox, y - oy)
    fill(img, lambda x, y: f(x, y - 2.0) - outline, ink, 0.35 * alpha)
    fill(img, lambda x, y: f(x, y) - outline, ink, 0.8 * alpha)

    def c(x, y, d):
        t = clamp((y - oy) / 40.0 + 0.5)
        return mixc(col, scalec(col, 0.86), t)

    fill(img, f, c, alpha)


# --------------------------------------------------------------------------
# buttons: normal, pressed (sunk, darker) and disabled (gray, flat)


def button_img(w, h, col, icon, state, round_=False, icon_scale=None):
    margin = 10
    img = Img(w + 2 * margin, h + 2 * margin + 6)
    hx, hy = w / 2.0, h / 2.0
    r = hy if not round_ else min(hx, hy)
    pressed = state == "pressed"
    disabled = state == "disabled"
    base = gray(col) if disabled else (scalec(col, 0.82) if pressed else col)
    lip = 6.0 if not pressed else 2.0  # the darker slab under the face: depth you can push
    dy = -3.0 + (4.0 if pressed else 0.0)
    face = lambda x, y: sd_rbox(x, y - dy, hx, hy - lip / 2, r - lip / 2)
    slab = lambda x, y: sd_rbox(x, y - dy - lip, hx, hy - lip / 2, r - lip / 2)
    soft_shadow(img, slab, 0, 4, 4.0, 0.35 if not pressed else 0.2)
    fill(img, lambda x, y: slab(x, y) - 2.0, scalec(INK, 0.9), 0.9)
    fill(img, slab, scalec(base, 0.55))

    def alb(x, y, d):
        t = clamp((y - dy + hy) / h)
        return mixc(mixc(base, (1, 1, 1), 0.22), scalec(base, 0.88), t)

    fill(img, lambda x, y: face(x, y) - 2.0, scalec(INK, 0.9), 0.9)
    solid(img, face, alb, bevel=7, shadow=0.0, rim=0.35,
          gloss=0.0 if disabled else 0.42, gloss_ell=(0.0, dy - hy * 0.55, hx * 0.82, hy * 0.5))
    if icon:
        s = (icon_scale or 0.62) * min(h, w)
        draw_icon(img, ICONS[icon](s), 0.0, dy - lip / 2 + 0.5, alpha=0.75 if disabled else 1.0,
                  col=(0.93, 0.93, 0.95) if disabled else (1, 1, 1))
    return img


WIDE = (250, 96)
ROUND = (88, 88)
BUTTONS = {
    # name: (colour, icon, wide)
    "play": ("green", "play", True),
    "next": ("green", "next", True),
    "start": ("green", "play", True),
    "resume": ("green", "play", True),
    "retry": ("orange", "retry", True),
    "restart": ("orange", "retry", True),
    "revive": ("green", "plus", True),
    "menu": ("blue", "menu", True),
    "quit": ("red", "quit", True),
    "stay": ("blue", "back", True),
    "close": ("red", "close", False),
    "pause": ("blue", "pause", False),
    "back": ("blue", "back", False),
}


def build_buttons():
    out = []
    for name, (col, icon, wide) in BUTTONS.items():
        for state in ("normal", "pressed", "disabled"):
            w, h = WIDE if wide else ROUND
            if name == "start":
                w, h = 320, 118
            img = button_img(w, h, BUTTON[col], icon, state, round_=not wide,
                             icon_scale=0.5 if wide else 0.56)
            out.append(("ui_images/btn_%s_%s.png" % (name, state), img))
    return out


# --------------------------------------------------------------------------
# check boxes: the box is a round button with its glyph; "off" adds a red slash


def check_img(glyph, off):
    img = button_img(ROUND[0], ROUND[1], BUTTON["purple"], glyph, "normal", round_=True, icon_scale=0.56)
    if off:
        slash(img)
    return img


def slash(img):
    cx, cy = 0.0, -3.0
    f = icon_slash(ROUND[0] * 0.62)
    fill(img, lambda x, y: f(x - cx, y - cy) - 3.0, INK, 0.85)
    fill(img, lambda x, y: f(x - cx, y - cy), (0.97, 0.22, 0.24))


def build_checks():
    out = []
    for name, glyph in (("sound", "speaker"), ("music", "note")):
        out.append(("ui_images/cb_%s_on.png" % name, check_img(glyph, False)))
        out.append(("ui_images/cb_%s_off.png" % name, check_img(glyph, True)))
    # drawn over the box when it is selected (selected means muted)
    img = Img(ROUND[0] + 20, ROUND[1] + 26)
    slash(img)
    out.append(("ui_images/cb_cross.png", img))
    return out


# --------------------------------------------------------------------------
# stars


def star_img(size, yellow, margin=6):
    img = Img(size + 2 * margin, size + 2 * margin)
    ro = size * 0.5
    poly = star_polygon(5, ro * 0.96, ro * 0.47, -math.pi / 2)
    sdf = lambda x, y: sd_polygon(x, y - ro * 0.06, poly) - ro * 0.05
    base = GOLD if yellow else (0.56, 0.52, 0.66)
    if yellow:
        glow(img, sdf, (1.0, 0.9, 0.45), ro * 0.18, 0.35)

    def alb(x, y, d):
        t = clamp(math.sqrt((x + ro * 0.2) ** 2 + (y + ro * 0.3) ** 2) / (ro * 1.2))
        return mixc(mixc(base, (1, 1, 1), 0.25), scalec(base, 0.8), t)

    solid(img, sdf, alb, bevel=max(3.0, size * 0.09), shadow=0.35, shadow_off=(0.0, size * 0.04),
          gloss=0.4 if yellow else 0.2, gloss_ell=(-ro * 0.1, -ro * 0.45, ro * 0.55, ro * 0.4))
    return img


def build_stars():
    out = []
    for size, tag in ((118, "big"), (44, "small")):
        out.append(("ui_images/star_%s_gray.png" % tag, star_img(size, False)))
        out.append(("ui_images/star_%s_yellow.png" % tag, star_img(size, True)))
    return out


def build_starbar():
    w, h = 236, 30
    bg = Img(w + 8, h + 8)
    fill(bg, lambda x, y: sd_rbox(x, y, w / 2 + 3, h / 2 + 3, h / 2 + 3), INK, 0.9)
    fill(bg, lambda x, y: sd_rbox(x, y, w / 2, h / 2, h / 2),
         lambda x, y, d: mixc(scalec(WELL, 0.55), WELL, clamp((y + h / 2) / h)))
    fg = Img(w, h)
    inset = 3.0

    def bar(x, y, d):
        t = clamp((y + h / 2) / h)
        c = mixc((1.0, 0.93, 0.5), (1.0, 0.62, 0.08), t)
        if t < 0.35:
            c = mixc(c, (1, 1, 1), 0.45 * (1 - t / 0.35))
        return c

    fill(fg, lambda x, y: sd_rbox(x, y, w / 2 - inset, h / 2 - inset, h / 2 - inset), bar)
    return [("main_top_tool_bar_interface_images/star_bar_bg.png", bg),
            ("main_top_tool_bar_interface_images/star_bar_fill.png", fg)]


# --------------------------------------------------------------------------
# boosters


def draw_bomb(img, s):
    R = 0.33 * s
    cy = 0.06 * s
    body = lambda x, y: sd_circle(x, y - cy, R)
    solid(img, body, lambda x, y, d: mixc((0.36, 0.34, 0.48), (0.1, 0.09, 0.16), clamp((y + R) / (2 * R))),
          bevel=0.25 * R, shadow=0.3, gloss=0.45, gloss_ell=(-0.3 * R, cy - 0.45 * R, 0.5 * R, 0.35 * R))
    cap = lambda x, y: sd_rbox(x - 0.2 * s, y - cy + R * 0.95, 0.1 * s, 0.08 * s, 0.03 * s)
    fill(img, lambda x, y: cap(x, y) - 1.5, INK)
    fill(img, cap, (0.6, 0.58, 0.66))
    fuse = lambda x, y: ring_arc(x - 0.42 * s, y - cy + R * 1.05, 0.2 * s, 0.028 * s, math.pi * 1.0, math.pi * 1.5)
    fill(img, fuse, (0.72, 0.55, 0.32))
    ga.draw_sparkle(img, 0.42 * s, cy - R * 1.05 - 0.2 * s, 0.17 * s, halo=(1.0, 0.6, 0.2))


def draw_wave(img, s):
    """Impact wave: a fist-sized burst with rings running out of it."""
    for k, r in enumerate((0.42, 0.31)):
        f = lambda x, y, r=r: abs(sd_circle(x, y, r * s)) - 0.035 * s
        fill(img, lambda x, y: f(x, y) - 2.0, INK, 0.6)
        fill(img, f, mixc((0.55, 0.85, 1.0), (1, 1, 1), 0.3 * k))
    burst = star_polygon(8, 0.24 * s, 0.12 * s, -math.pi / 2)
    sdf = lambda x, y: sd_polygon(x, y, burst) - 0.02 * s
    glow(img, sdf, (1.0, 0.95, 0.6), 0.06 * s, 0.6)
    solid(img, sdf, lambda x, y, d: mixc((1.0, 0.96, 0.6), (1.0, 0.55, 0.1), clamp(math.hypot(x, y) / (0.24 * s))),
          bevel=3.0, shadow=0.25, gloss=0.0)


def booster_icon(kind, size=96):
    img = Img(size, size)
    if kind == "bomb":
        draw_bomb(img, size)
    elif kind == "impact_wave":
        draw_wave(img, size)
    else:
        ball = ga.draw_colorball()
        k = 78
        ox, oy = (size - k) // 2, (size - k) // 2
        for y in range(k):
            for x in range(k):
                i = y * k + x
                if ball.a[i] > 0:
                    j = (y + oy) * size + x + ox
                    a = ball.a[i]
                    img.blend(j, ball.r[i] / a, ball.g[i] / a, ball.b[i] / a, a)
    return img


def booster_button(kind, state):
    """The round frame the booster sits in, the icon baked in so the disabled look dims it too."""
    size = 124
    img = Img(size + 20, size + 26)
    pressed = state == "pressed"
    disabled = state == "disabled"
    dy = -3.0 + (4.0 if pressed else 0.0)
    R = size / 2.0
    outer = lambda x, y: sd_circle(x, y - dy, R)
    soft_shadow(img, lambda x, y: sd_circle(x, y - dy - 5, R), 0, 3, 4.0, 0.35)
    ring = gray(RIM) if disabled else mixc(RIM, BUTTON["purple"], 0.4)
    solid(img, outer, lambda x, y, d: ring, bevel=8, shadow=0.0, gloss=0.0)
    face = lambda x, y: sd_circle(x, y - dy, R - 10)
    fcol = (0.8, 0.8, 0.84) if disabled else (mixc(CREAM_BOT, RIM, 0.15) if pressed else CREAM_TOP)
    fill(img, face, lambda x, y, d: mixc(fcol, scalec(fcol, 0.85), clamp((y - dy + R) / (2 * R))))
    ic = booster_icon(kind, 96)
    ox = (img.w - ic.w) // 2
    oy = int((img.h - ic.h) / 2 + dy)
    for y in range(ic.h):
        for x in range(ic.w):
            i = y * ic.w + x
            a = ic.a[i]
            if a <= 0:
                continue
            c = (ic.r[i] / a, ic.g[i] / a, ic.b[i] / a)
            if disabled:
                c = gray(c)
                a *= 0.6
            img.blend((y + oy) * img.w + x + ox, c[0], c[1], c[2], a)
    return img


def build_boosters():
    out = []
    for kind in ("impact_wave", "bomb", "color_ball"):
        out.append(("ui_images/booster_%s.png" % kind, booster_icon(kind)))
        for state in ("normal", "pressed", "disabled"):
            out.append(("ui_images/btn_booster_%s_%s.png" % (kind, state), booster_button(kind, state)))
    badge = Img(52, 52)
    fill(badge, lambda x, y: sd_circle(x, y, 22), INK, 0.9)
    solid(badge, lambda x, y: sd_circle(x, y, 19.5), lambda x, y, d: ga.COLOURS["red"], bevel=5, shadow=0.0,
          gloss=0.35, gloss_ell=(0.0, -9.0, 12.0, 7.0))
    out.append(("ui_images/badge.png", badge))
    return out


# --------------------------------------------------------------------------
# HUD and goal pictures


def icon_img(size, sdf_fn, col):
    """A glyph in a coloured coin: the moves and time markers."""
    img = Img(size, size)
    R = size / 2.0 - 4
    solid(img, lambda x, y: sd_circle(x, y, R), lambda x, y, d: col, bevel=5, shadow=0.3,
          gloss=0.4, gloss_ell=(0, -R * 0.5, R * 0.7, R * 0.4))
    draw_icon(img, sdf_fn(size * 0.56), 0.0, 0.0, outline=2.0)
    return img


def clock_sdf(s):
    return lambda x, y: min(abs(sd_circle(x, y, 0.4 * s)) - 0.07 * s,
                            sd_segment(x, y, 0, 0, 0, -0.26 * s, 0.06 * s),
                            sd_segment(x, y, 0, 0, 0.2 * s, 0.0, 0.06 * s))


def goal_img(size=78):
    """A target board: the score goal."""
    img = Img(size, size)
    R = size / 2.0 - 4
    rings = [(1.0, ga.COLOURS["red"]), (0.78, CREAM_TOP), (0.56, ga.COLOURS["red"]), (0.32, CREAM_TOP),
             (0.14, ga.COLOURS["red"])]
    solid(img, lambda x, y: sd_circle(x, y, R), lambda x, y, d: ga.COLOURS["red"], bevel=4, shadow=0.3, gloss=0.0)
    for k, c in rings[1:]:
        fill(img, lambda x, y, k=k: sd_circle(x, y, R * k), c)
    fill(img, lambda x, y: sd_segment(x, y, 0, 0, R * 0.9, -R * 0.9, 2.8) - 1.5, INK)
    fill(img, lambda x, y: sd_segment(x, y, 0, 0, R * 0.9, -R * 0.9, 2.8), (0.9, 0.75, 0.4))
    fill(img, lambda x, y: sd_polygon(x, y, [(R * 0.6, -R * 0.95), (R * 0.95, -R * 0.95), (R * 0.95, -R * 0.6),
                                           (R * 0.78, -R * 0.78)]) - 1.0, ga.COLOURS["blue"])
    # a little gloss over the whole board
    fill(img, lambda x, y: ga.sd_ellipse(x + R * 0.2, y + R * 0.45, R * 0.5, R * 0.3),
         (1, 1, 1), 0.3)
    return img


def top_bar(w=720, h=300):
    """The HUD: a card hanging from the top edge, its lower corners rounded."""
    img = Img(w, h)
    r = 44
    bottom = h - 14
    sdf = lambda x, y: sd_rbox(x, y - (bottom / 2.0 - h / 2.0 - 60), w / 2.0 - 6, bottom / 2.0 + 60, r)
    soft_shadow(img, sdf, 0, 6, 6.0, 0.45)
    solid(img, sdf, lambda x, y, d: mixc(scalec(RIM, 1.2), RIM, clamp(y / h + 0.5)), bevel=10, shadow=0.0,
          gloss=0.0, specular=0.3)
    inner = lambda x, y: sdf(x, y) + 10

    def body(x, y, d):
        t = clamp(y / h + 0.5)
        return mixc(mixc(BUTTON["purple"], CREAM_BOT, 0.55), mixc(BUTTON["purple"], CREAM_BOT, 0.3), t)

    fill(img, inner, body)
    return img


def build_hud():
    folder = "main_top_tool_bar_interface_images/"
    return [
        (folder + "main_goal.png", goal_img()),
        (folder + "main_top_bar.png", top_bar()),
        (folder + "main_moves_well.png", well(156, 156, col=RIM)),
        (folder + "main_info_well.png", well(202, 142, radius=28)),
        (folder + "main_level_pill.png", well(200, 60)),
        ("ui_images/booster_bar.png", panel(640, 140, radius=44, top=mixc(CREAM_TOP, BUTTON["purple"], 0.12),
                                            bot=mixc(CREAM_BOT, BUTTON["purple"], 0.3))),
    ]


# --------------------------------------------------------------------------
# dialogs


def dim_img():
    img = Img(8, 8)
    for i in range(64):
        img.blend(i, 0.08, 0.04, 0.18, 0.6)
    return img


def heart_img(size):
    """The revive: a heart, the purple piece's outline, with a plus on it."""
    img = Img(size, size)
    k = size * 0.78
    sdf = lambda x, y: ga.sd_heart(x / k, (size * 0.4 - y) / k) * k - 2.0
    glow(img, sdf, (1.0, 0.6, 0.65), size * 0.05, 0.35)
    solid(img, sdf, lambda x, y, d: mixc(mixc(ga.COLOURS["red"], (1, 1, 1), 0.15), scalec(ga.COLOURS["red"], 0.85),
                                         clamp((y + size * 0.4) / (size * 0.8))),
          bevel=size * 0.08, shadow=0.3, gloss=0.4, gloss_ell=(-size * 0.16, -size * 0.18, size * 0.16, size * 0.1))
    draw_icon(img, icon_plus(size * 0.42), 0.0, -size * 0.02, outline=3.0)
    return img


def build_dialogs():
    return [
        ("ui_images/dialog_large.png", panel(600, 760)),
        ("ui_images/dialog_pause.png", panel(520, 700)),
        ("ui_images/dialog_small.png", panel(620, 440)),
        ("ui_images/dialog_goal.png", panel(620, 240, radius=40)),
        ("ui_images/ribbon_purple.png", ribbon(460, 104, BUTTON["purple"])),
        ("ui_images/ribbon_red.png", ribbon(460, 104, ga.COLOURS["red"])),
        ("ui_images/ribbon_green.png", ribbon(460, 104, ga.COLOURS["green"])),
        ("ui_images/well_score.png", well(440, 130, radius=34)),
        ("ui_images/dim.png", dim_img()),
        ("ui_images/lose_heart.png", heart_img(150)),
    ]


# --------------------------------------------------------------------------
# level map


def row_img(col, locked):
    w, h = 650, 115
    img = Img(w, h)
    hx, hy = w / 2.0 - 4, h / 2.0 - 6
    sdf = lambda x, y: sd_rbox(x, y + 1, hx, hy, 30)
    soft_shadow(img, sdf, 0, 4, 3.0, 0.45)
    solid(img, sdf, lambda x, y, d: mixc(mixc(col, (1, 1, 1), 0.18), scalec(col, 0.8), clamp((y + hy) / (2 * hy))),
          bevel=8, shadow=0.0, rim=0.5, gloss=0.0 if locked else 0.25,
          gloss_ell=(0.0, -hy - 10, hx * 0.95, hy * 0.55))
    # the number medallion at (50, 60) and a slot for the score around (300, 60)
    cy = h - 60 - h / 2.0
    m = lambda x, y: sd_circle(x - (50 - w / 2.0), y - cy, 36)
    fill(img, lambda x, y: m(x, y) - 2, scalec(col, 0.45), 0.8)
    fill(img, m, lambda x, y, d: mixc(scalec(col, 0.55), scalec(col, 0.75), clamp((y - cy + 36) / 72)))
    return img


def lock_icon():
    img = Img(70, 70)
    ga.draw_padlock(img, 0.0, 6.0, (0.86, 0.84, 0.9), (0.5, 0.48, 0.58), 2.3)
    return img


def coin_icon(col, glyph):
    return icon_img(66, glyph, col)


def caption_img(col, dim):
    """The best-score caption: a crown on a small plaque."""
    w, h = 130, 36
    img = Img(w, h)
    plaque = lambda x, y: sd_rbox(x, y, w / 2 - 2, h / 2 - 2, h / 2 - 2)
    fill(img, plaque, scalec(col, 0.5), 0.55)
    crown = [(-16, 9), (-19, -8), (-9, 0), (0, -11), (9, 0), (19, -8), (16, 9)]
    c = (0.7, 0.68, 0.76) if dim else GOLD
    f = lambda x, y: sd_polygon(x, y, crown) - 1.0
    fill(img, lambda x, y: f(x, y) - 2.0, INK, 0.8)
    fill(img, f, lambda x, y, d: mixc(mixc(c, (1, 1, 1), 0.3), scalec(c, 0.8), clamp((y + 11) / 20)))
    for px in (-30, 30):  # laurel dots either side
        fill(img, lambda x, y, px=px: sd_circle(x - px, y, 4), c, 0.9)
    return img


def placeholder_img():
    w, h = 150, 30
    img = Img(w, h)
    fill(img, lambda x, y: sd_rbox(x, y, w / 2 - 2, h / 2 - 2, h / 2 - 2), (0.2, 0.18, 0.26), 0.55)
    for px in (-30, 0, 30):
        fill(img, lambda x, y, px=px: sd_circle(x - px, y, 5), (0.6, 0.58, 0.68))
    return img


def stars_row(n):
    """Three small stars on an arc, the first n of them yellow."""
    w, h = 176, 66
    img = Img(w, h)
    spots = [(-56, 6, 44), (0, -6, 52), (56, 6, 44)]
    for k, (sx, sy, size) in enumerate(spots):
        st = star_img(size, k < n, margin=4)
        ox = int(w / 2 + sx - st.w / 2)
        oy = int(h / 2 + sy - st.h / 2)
        for y in range(st.h):
            yy = y + oy
            if yy < 0 or yy >= h:
                continue
            for x in range(st.w):
                xx = x + ox
                i = y * st.w + x
                a = st.a[i]
                if a > 0 and 0 <= xx < w:
                    img.blend(yy * w + xx, st.r[i] / a, st.g[i] / a, st.b[i] / a, a)
    return img


def levels_top():
    w, h = 720, 150
    img = Img(w, h)
    sdf = lambda x, y: sd_rbox(x, y - 60, w / 2.0 + 40, h / 2.0 + 40, 40)
    soft_shadow(img, sdf, 0, 5, 6.0, 0.45)
    solid(img, sdf, lambda x, y, d: mixc(mixc(BUTTON["purple"], RIM, 0.5), RIM, clamp(y / h + 0.5)), bevel=8,
          shadow=0.0, gloss=0.0, specular=0.3)
    return img


def build_levels():
    f = "levels_interface_images/"
    yellow = mixc(GOLD, ga.COLOURS["orange"], 0.25)
    blue = mixc(ga.COLOURS["blue"], (0.45, 0.75, 1.0), 0.3)
    locked = (0.36, 0.33, 0.46)
    return [
        (f + "level_hei.png", row_img(locked, True)),
        (f + "level_huang.png", row_img(yellow, False)),
        (f + "level_lan.png", row_img(blue, False)),
        (f + "level_suo.png", lock_icon()),
        (f + "level_m1.png", coin_icon(ga.COLOURS["green"], icon_swap)),
        (f + "level_m2.png", coin_icon(ga.COLOURS["purple"], icon_swap)),
        (f + "level_t1.png", coin_icon(ga.COLOURS["blue"], clock_sdf)),
        (f + "level_t2.png", coin_icon(ga.COLOURS["orange"], clock_sdf)),
        (f + "level_high1.png", caption_img(RIM, False)),
        (f + "level_high3.png", caption_img((0.2, 0.2, 0.25), True)),
        (f + "level_.png", placeholder_img()),
        (f + "level_star_1.png", stars_row(0)),
        (f + "level_star_2.png", stars_row(1)),
        (f + "level_star_3.png", stars_row(2)),
        (f + "level_star_4.png", stars_row(3)),
        (f + "levels_top.png", levels_top()),
    ]


# --------------------------------------------------------------------------
# start screen


def title_plaque():
    """The plate the title is written on, with a star on its crown."""
    w, h = 600, 200
    img = Img(w + 40, h + 90)
    hx, hy = w / 2.0, h / 2.0
    oy = 30.0
    sdf = lambda x, y: sd_rbox(x, y - oy, hx, hy, 60)
    soft_shadow(img, sdf, 0, 8, 8.0, 0.5)
    solid(img, sdf, lambda x, y, d: mixc(mixc(BUTTON["purple"], (1, 1, 1), 0.15), RIM, clamp((y - oy + hy) / h)),
          bevel=14, shadow=0.0, gloss=0.35, gloss_ell=(0.0, oy - hy * 0.6, hx * 0.85, hy * 0.45))
    band = lambda x, y: abs(sd_rbox(x, y - oy, hx - 16, hy - 16, 46)) - 3
    fill(img, band, GOLD, 0.85)
    st = star_polygon(5, 46, 22, -math.pi / 2)
    s = lambda x, y: sd_polygon(x, y - (oy - hy - 6), st) - 3
    glow(img, s, (1.0, 0.9, 0.5), 10.0, 0.4)
    solid(img, s, lambda x, y, d: GOLD, bevel=6, shadow=0.3, gloss=0.4,
          gloss_ell=(-4.0, oy - hy - 26, 20.0, 14.0))
    return img


def sunburst(size=720):
    """Soft rays behind the title."""
    img = Img(size, size)
    R = size / 2.0

    def sh(x, y):
        r = math.hypot(x, y)
        if r > R:
            return None
        a = math.atan2(y, x)
        ray = 0.5 + 0.5 * math.cos(a * 12)
        ray = smoothstep(0.35, 0.75, ray)
        fade = (1.0 - r / R) ** 1.6
        core = math.exp(-(r / (R * 0.3)) ** 2)
        al = 0.16 * ray * fade + 0.25 * core
        return (1.0, 0.95, 0.82, al)

    paint(img, sh)
    return img


def piece_sprite(name):
    return ga.draw_piece(name) if name != "colorball" else ga.draw_colorball()


def build_start():
    f = "start_page_interface_images/"
    out = [(f + "start_title.png", title_plaque()), (f + "start_sunburst.png", sunburst())]
    for name in ga.COLOUR_ORDER + ["colorball"]:
        out.append((f + "start_piece_%s.png" % name, piece_sprite(name)))
    return out


# --------------------------------------------------------------------------

BUILDERS = [build_buttons, build_checks, build_stars, build_starbar, build_boosters, build_hud, build_dialogs,
            build_levels, build_start]


def main():
    wanted = sys.argv[1:]
    for b in BUILDERS:
        if wanted and b.__name__[len("build_"):] not in wanted:
            continue
        for rel, img in b():
            ga.write_png(os.path.join(ASSETS, rel), img.w, img.h, img.to_rgba8())


if __name__ == "__main__":
    main()

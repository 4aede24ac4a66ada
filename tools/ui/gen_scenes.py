#!/usr/bin/env python3
"""Writes every scene file of Vantrel's screens and dialogs into assets/CSBFILE/.

Run from anywhere after tools/art/gen_ui_art.py: python3 tools/ui/gen_scenes.py
Coordinates are design points of the 720 x 1280 portrait screen, y up, origin
at the bottom left; a child's position is in its parent's content box. Image
sizes are read from the PNGs, so a redrawn image keeps its layout centred.
The output is deterministic.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngio import png_size  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ASSETS, "CSBFILE")
W, H = 720, 1280
FPS = 60

# Fonts (written by the font generator).
F_LEVELNUM = "fonts/levels_num_font.fnt"
F_SCORE = "fonts/score_and_element.fnt"
F_HUD = "fonts/hud_digits.fnt"
F_TITLE = "fonts/title_font.fnt"
F_LOGO = "fonts/logo_font.fnt"  # the game's name only
# Plain texts are drawn with the default bitmap font at its one size; a scene file's fontSize records the
# size drawn, so it can be checked.
F_TEXT = "fonts/default_text.fnt"
TEXT_FONT_SIZE = 28
# The goal's fraction: five digits a side of the slash inside the well, and still at least 14 sp on a phone
# (28 design points; tools/ui/check_scenes.py holds every text to that).
GOAL_FRACTION_SCALE = 0.94
# Plain texts on a title ribbon are drawn larger than body text, so the title reads at phone size.
RIBBON_TEXT_SCALE = 1.3

# --------------------------------------------------------------------------
# The file format in one place: the keys every node may carry, and the few
# extra keys of each kind (logical name -> key written to the file).

# pos: [x, y] in the parent's content box; size: [w, h] content size (an image's own size when left out);
# anchor: [0..1, 0..1] point of the node at pos (written on every node, as defaults differ by kind);
# visible: default true; z: local z-order
# (default 0); scale: uniform (default 1); rotation: degrees clockwise (default 0); opacity: 0..255
# (default 255); touch: the widget takes touches (default only buttons, check boxes and lists; a panel
# that takes them keeps them from what lies under it); enabled: default true.
# image: the picture (a button's normal, a check box's background, a panel's stretched background);
# pressed / disabled: a button's other looks; cross: drawn over a selected check box; selected: default
# false; percent: a bar's fill 0..100; clip: touches outside a panel miss its children; margin: points
# between list items; color: a panel's solid background [r, g, b(, a)]; fontSize: the size drawn (the
# font has one size), for the checker.
COMMON = {"type": "type", "name": "name", "pos": "pos", "size": "size", "anchor": "anchor",
          "visible": "visible", "z": "z", "scale": "scale", "rotation": "rotation", "opacity": "opacity",
          "touch": "touchEnabled", "enabled": "enabled", "children": "children"}
KIND_FIELDS = {
    "Node": {},
    "Layout": {"image": "image", "color": "bgColor", "clip": "clip"},
    "ImageView": {"image": "image"},
    "Sprite": {"image": "image"},
    "Button": {"image": "image", "pressed": "pressed", "disabled": "disabled"},
    "CheckBox": {"image": "image", "cross": "cross", "selected": "selected"},
    "Text": {"text": "text", "fontSize": "fontSize"},
    "TextBMFont": {"text": "text", "font": "font"},
    "LoadingBar": {"image": "image", "percent": "percent"},
    "ListView": {"image": "image", "color": "bgColor", "margin": "margin"},
}
# Timeline keys: [frame, value..., easing?]; position and scale carry x and y; the optional easing names the
# way to the next key.
TRACK_VALUES = {"position": 2, "scale": 2, "rotation": 1, "opacity": 1, "visible": 1}
EASINGS = ("linear", "in", "out", "inOut")


def image_size(rel):
    path = os.path.join(ASSETS, rel)
    if not os.path.exists(path):
        raise SystemExit("gen_scenes: missing image %s (run tools/art/gen_ui_art.py first)" % rel)
    return list(png_size(path))


def N(kind, name, pos, anchor=(0.5, 0.5), size=None, children=(), **fields):
    """One node. An image-bearing node without a size takes its image's size."""
    allowed = KIND_FIELDS[kind]
    if size is None and "image" in fields:
        size = image_size(fields["image"])
    node = {COMMON["type"]: kind, COMMON["name"]: name, COMMON["pos"]: [round(pos[0], 2), round(pos[1], 2)]}
    if size is not None:
        node[COMMON["size"]] = list(size)
    node[COMMON["anchor"]] = list(anchor)
    for key, value in fields.items():
        if key in COMMON:
            node[COMMON[key]] = value
        elif key in allowed:
            node[allowed[key]] = value
        else:
            raise SystemExit("gen_scenes: %s %s has no field %s" % (kind, name, key))
    for key in ("image", "pressed", "disabled", "cross"):
        if key in fields and fields[key]:
            image_size(fields[key])  # fails early on a missing file
    if children:
        node[COMMON["children"]] = list(children)
    return node


def button(name, pos, art, **kw):
    return N("Button", name, pos, image="ui_images/btn_%s_normal.png" % art,
             pressed="ui_images/btn_%s_pressed.png" % art, disabled="ui_images/btn_%s_disabled.png" % art, **kw)


def image(name, pos, rel, **kw):
    return N("ImageView", name, pos, image=rel, **kw)


def text(name, pos, s, anchor=(0.5, 0.5), **kw):
    size = round(TEXT_FONT_SIZE * kw.get("scale", 1.0), 1)
    return N("Text", name, pos, anchor=anchor, text=s, fontSize=size, **kw)


def bmfont(name, pos, s, font, anchor=(0.5, 0.5), **kw):
    return N("TextBMFont", name, pos, anchor=anchor, text=s, font=font, **kw)


def layout(name, pos, size, children=(), anchor=(0.0, 0.0), **kw):
    return N("Layout", name, pos, anchor=anchor, size=size, children=children, **kw)


def root(children):
    return N("Node", "root", (0, 0), anchor=(0, 0), size=[W, H], children=children)


def track(node, prop, keys):
    n = TRACK_VALUES[prop]
    out = []
    for k in keys:
        ease = [k[-1]] if isinstance(k[-1], str) else []
        values = k[1:len(k) - len(ease)]
        assert len(values) == n and all(e in EASINGS for e in ease), (node, prop, k)
        out.append([k[0]] + [round(v, 3) for v in values] + ease)
    frames = [k[0] for k in keys]
    assert frames == sorted(set(frames)), (node, prop, frames)
    return {"node": node, "property": prop, "keys": out}


def timeline(duration, animations, tracks):
    return {"fps": FPS, "duration": duration,
            "animations": [{"name": n, "start": s, "end": e} for (n, s, e) in animations], "tracks": tracks}


def scene(rootnode, tl=None):
    out = {"size": [W, H], "root": rootnode}
    if tl is not None:
        out["timeline"] = tl
    return out


# --------------------------------------------------------------------------
# start screen: frames 0..80 loop; every motion below repeats on that period


def bob(node, x, y, amp, phase, period=80, step=10, scale_amp=0.0):
    pos = [(f, x, y + amp * math.sin(2 * math.pi * (f / period + phase))) for f in range(0, period + 1, step)]
    t = [track(node, "position", pos)]
    if scale_amp:
        t.append(track(node, "scale", [(f, 1 + scale_amp * math.sin(2 * math.pi * (f / period + phase)),
                                        1 + scale_amp * math.sin(2 * math.pi * (f / period + phase)))
                                       for f in range(0, period + 1, step)]))
    return t


def start_interface_layer():
    f = "start_page_interface_images/"
    pieces = [("red", 110, 1150, 0.0), ("yellow", 600, 1180, 0.3), ("green", 80, 640, 0.55),
              ("blue", 640, 610, 0.15), ("purple", 150, 470, 0.75), ("orange", 580, 430, 0.45),
              ("colorball", 360, 590, 0.9)]
    deco = [image("Image_piece_%s" % n, (x, y), f + "start_piece_%s.png" % n, scale=1.15) for (n, x, y, _) in pieces]
    title_w, title_h = image_size(f + "start_title.png")
    children = [image("Image_sunburst", (360, 880), f + "start_sunburst.png", opacity=220)] + deco + [
        image("Image_title", (360, 880), f + "start_title.png", children=[
            bmfont("fontLabel_title", (title_w / 2.0, title_h / 2.0 - 30 + 4), "Vantrel", F_LOGO),
        ]),
        layout("Panel_start", (0, 160), [W, 320], children=[
            button("btn_startGame", (360, 190), "start"),
            text("Text_tap", (360, 90), "Tap to play"),
        ]),
    ]
    panel = layout("Panel_all", (0, 0), [W, H], image=f + "mainBMGByAll.png", children=children)
    tracks = [track("Image_sunburst", "rotation", [(0, 0.0), (80, 30.0)])]  # twelve rays: 30 degrees is a period
    tracks.append(track("Image_title", "scale", [(f_, 1 + 0.035 * math.sin(2 * math.pi * f_ / 80),
                                                  1 + 0.035 * math.sin(2 * math.pi * f_ / 80))
                                                 for f_ in range(0, 81, 10)]))
    tracks.append(track("btn_startGame", "scale", [(0, 1.0, 1.0, "inOut"), (20, 1.06, 1.06, "inOut"), (40, 1.0, 1.0),
                                                   (80, 1.0, 1.0)]))
    for (n, x, y, ph) in pieces:
        tracks += bob("Image_piece_%s" % n, x, y, 14, ph)
    return scene(root([panel]), timeline(80, [("loop", 0, 80)], tracks))


# --------------------------------------------------------------------------
# level map


def row_template(name, passed):
    f = "levels_interface_images/"
    kids = [bmfont("fontLabel_num", (50, 60), "1" if not passed else "7", F_LEVELNUM),
            image("Image_limit", (130, 60), f + ("level_t1.png" if passed else "level_suo.png")),
            image("Image_caption", (310, 80), f + ("level_high1.png" if passed else "level_high3.png"))]
    if passed:
        kids.append(bmfont("fontLabel_score", (300, 40), "12480", F_SCORE))
    else:
        kids.append(image("Image_placeholder", (300, 40), f + "level_.png"))
    kids.append(image("Image_stars", (530, 60), f + ("level_star_4.png" if passed else "level_star_1.png")))
    return layout(name, (0, 0), [650, 115], image=f + ("level_huang.png" if passed else "level_hei.png"),
                  children=kids, touch=True)


def levels_layer():
    f = "levels_interface_images/"
    top = layout("Panel_top", (0, H - 150), [W, 150], image=f + "levels_top.png", children=[
        button("btn_back", (70, 82), "back"),
        bmfont("fontLabel_title", (360, 84), "Levels", F_TITLE),
    ])
    bgm = layout("Panel_bgm", (0, 0), [W, H], image="start_page_interface_images/mainBMGByAll.png", children=[top])
    # the two rows in the list only show the look; the level map empties the list and builds its own
    lv = N("ListView", "lv_levels", (35, 16), anchor=(0, 0), size=[650, 1104], margin=12,
           children=[row_template("LevelsDataRecord_locked", False), row_template("LevelsDataRecord_passed", True)])
    return scene(root([bgm, lv]))


# --------------------------------------------------------------------------
# HUD: a card across the top 300 points, above the board (which starts 77 points lower)


def main_moves_toolbar_layer():
    """Top row: pause, the level pill; middle: the moves well; bottom row: score, star bar, goals."""
    m = "main_top_tool_bar_interface_images/"
    well_w, well_h = image_size(m + "main_info_well.png")
    pill_w, pill_h = image_size(m + "main_level_pill.png")
    pill_x, pill_y = W - 24 - pill_w / 2.0, 246
    level_score = layout("Panel_level_score", (0, 0), [W, 300], children=[
        image("Image_level_pill", (pill_x, pill_y), m + "main_level_pill.png"),
        text("Text_level_caption", (pill_x - pill_w / 2.0 + 22, pill_y), "Level", anchor=(0, 0.5)),
        bmfont("fontLabel_level", (pill_x + pill_w / 2.0 - 22, pill_y), "1", F_SCORE, anchor=(1, 0.5)),
        image("Image_score_well", (22 + well_w / 2.0, 26 + well_h / 2.0), m + "main_info_well.png"),
        text("Text_score_caption", (22 + well_w / 2.0, 26 + well_h - 36), "Score"),
        bmfont("fontLabel_score", (22 + well_w / 2.0, 26 + 46), "0", F_HUD),
    ])
    # two goals a row, each a small picture with its count to the right; two-digit counts stay in the well
    gx = [36, 124]
    gy = [well_h - 40, 40]
    slots = []
    for i, word in enumerate(("One", "Two", "Three", "Four")):
        x, y = gx[i % 2], gy[i // 2]
        slots.append(N("Sprite", "image" + word, (x, y), image=m + "main_goal.png", scale=0.6, visible=False))
        slots.append(bmfont("fontLabel_" + word.lower(), (x + 27, y - 8), "0", F_SCORE, anchor=(0, 0.5),
                            visible=False))
    suger = layout("Panel_suger", (W - 22 - well_w, 26), [well_w, well_h], image=m + "main_info_well.png",
                   children=slots + [
                       text("textGoal", (well_w / 2.0, well_h - 36), "Goal", visible=False),
                       # scaled so that five digits on each side of the slash stay inside the well
                       bmfont("fontLabel_front", (well_w / 2.0 - 7, 50), "0", F_SCORE, anchor=(1, 0.5),
                              scale=GOAL_FRACTION_SCALE, visible=False),
                       bmfont("fontLabel_char", (well_w / 2.0, 50), "/", F_SCORE, scale=GOAL_FRACTION_SCALE,
                              visible=False),
                       bmfont("fontLabel_behind", (well_w / 2.0 + 7, 50), "0", F_SCORE, anchor=(0, 0.5),
                              scale=GOAL_FRACTION_SCALE, visible=False),
                   ])
    bw = 256
    bar_w = image_size(m + "star_bar_fill.png")[0]
    bar_x0 = bw / 2.0 - bar_w / 2.0
    bar_y = 48
    stars = []
    for n, p, z in (("left", 0.3, 123), ("mid", 0.5, 124), ("right", 0.7, 125)):
        x = bar_x0 + bar_w * p
        stars.append(image("Image_star_%s_gray" % n, (x, bar_y + 2), "ui_images/star_small_gray.png", z=120))
        stars.append(image("Image_star_%s" % n, (x, bar_y + 2), "ui_images/star_small_yellow.png", z=z,
                           visible=False))
    bar_star = layout("Panel_bar_star", ((W - bw) / 2.0, 14), [bw, 286], children=[
        image("Image_moves_well", (bw / 2.0, 186), m + "main_moves_well.png"),
        text("textMoves", (bw / 2.0, 226), "Moves", visible=False),
        text("textTimes", (bw / 2.0, 226), "Seconds", visible=False),
        bmfont("fontLabel_moves", (bw / 2.0, 176), "0", F_HUD, z=12),
        image("Image_star_bar_bg", (bw / 2.0, bar_y), m + "star_bar_bg.png"),
        N("LoadingBar", "loadingBar_star", (bw / 2.0, bar_y), image=m + "star_bar_fill.png", percent=0),
    ] + stars)
    top = layout("Panel_top_bar", (0, H - 300), [W, 300], image=m + "main_top_bar.png", children=[
        layout("Panel_level_score_suger", (0, 0), [W, 300], children=[level_score, suger]),
        bar_star,
        button("btn_paused", (70, 244), "pause"),
    ])
    panel = layout("Panel_all", (0, 0), [W, H], children=[top])
    return scene(root([panel]))


# --------------------------------------------------------------------------
# goal intro


def target_mask_layer():
    u = "ui_images/"
    cw, ch = image_size(u + "dialog_goal.png")
    rw, rh = image_size(u + "ribbon_purple.png")
    kids = [image("Image_ribbon", (cw / 2.0, ch - 18), u + "ribbon_purple.png", children=[
        bmfont("fontLabel_title", (rw / 2.0, rh / 2.0 + 10), "Goal", F_TITLE)])]
    for i, word in enumerate(("One", "Two", "Three", "Four")):
        x = cw * (i + 1) / 5.0  # the overlay places them again for each level
        kids.append(N("Sprite", "image" + word, (x, 100), image="main_top_tool_bar_interface_images/main_goal.png",
                      visible=False))
        kids.append(bmfont("fontLabel_" + word.lower(), (x + 15, 85), "0", F_SCORE, visible=False))
    content = layout("Panel_content", (W / 2.0, 660), [cw, ch], anchor=(0.5, 0.5), image=u + "dialog_goal.png",
                     children=kids)
    p1 = layout("Panel_1", (0, 0), [W, H], image=u + "dim.png", children=[content])
    tracks = [
        track("Panel_content", "position", [(0, W * 1.5, 660, "out"), (18, W / 2.0, 660), (82, W / 2.0, 660, "in"),
                                            (100, -W / 2.0, 660)]),
        track("Panel_content", "scale", [(0, 0.9, 0.9), (18, 1.0, 1.0), (24, 1.04, 1.04), (30, 1.0, 1.0)]),
        track("Panel_1", "opacity", [(0, 0), (10, 255), (90, 255), (100, 0)]),
    ]
    return scene(root([p1]), timeline(100, [("show", 0, 100)], tracks))


# --------------------------------------------------------------------------
# booster bar: below the board (which ends 227 points above the bottom)


def single_tools_layer():
    u = "ui_images/"
    bw, bh = image_size(u + "btn_booster_bomb_normal.png")
    btns = []
    for x, kind, bname, tname in ((170, "impact_wave", "btn_impact_wave", "textImpactWave"),
                                  (360, "bomb", "btn_bomb", "textBomb"),
                                  (550, "color_ball", "btn_color_ball", "textColorBall")):
        btns.append(N("Button", bname, (x, 104), image=u + "btn_booster_%s_normal.png" % kind,
                      pressed=u + "btn_booster_%s_pressed.png" % kind,
                      disabled=u + "btn_booster_%s_disabled.png" % kind, children=[
                          image("Image_badge_" + kind, (bw - 24, bh - 30), u + "badge.png", z=1),
                          text(tname, (bw - 24, bh - 28), "0", z=2),
                      ]))
    panel = layout("panel_all", (0, 0), [W, 210], children=[image("Image_bar", (W / 2.0, 100), u + "booster_bar.png")]
                   + btns)
    return scene(root([panel]))


# --------------------------------------------------------------------------
# level dialogs: built in the screen's coordinates; the dialog layer slides the whole root


def ribbon_with(rel, name, caption, y, title_font=False):
    """A title banner; short titles in the title font, longer ones in the plain one."""
    rw, rh = image_size(rel)
    if title_font:
        label = bmfont("fontLabel_title", (rw / 2.0, rh / 2.0 + 10), caption, F_TITLE)
    else:
        label = text("Text_title", (rw / 2.0, rh / 2.0 + 8), caption, scale=RIBBON_TEXT_SCALE)
    return image(name, (W / 2.0, y), rel, children=[label])


def stars(names, y):
    out = []
    for (gray, yellow), (x, dy, s) in zip(names, ((215, 0, 0.82), (360, 34, 1.0), (505, 0, 0.82))):
        out.append(image(gray, (x, y + dy), "ui_images/star_big_gray.png", scale=s))
        out.append(image(yellow, (x, y + dy), "ui_images/star_big_yellow.png", scale=s, visible=False))
    return out


STAR_NAMES = [("Image_star_left_gray", "image_star_yellow_left"), ("Image_star_mid_gray", "image_star_yellow_middle"),
              ("Image_star_right_gray", "image_star_yellow_right")]


def score_well(prefix, y, caption, label):
    return [image("Image_well_" + prefix, (W / 2.0, y), "ui_images/well_score.png"),
            text("Text_%s_caption" % prefix, (W / 2.0, y + 34), caption),
            bmfont(label, (W / 2.0, y - 18), "0", F_SCORE)]


DIM = "ui_images/dim.png"


def dialog(children, bg="ui_images/dialog_large.png"):
    # The panel over the whole screen takes the touches, so nothing under the dialog reacts to them; it
    # dims what lies below, so the dialog stands apart from the board or map behind it.
    return scene(root([layout("panel_all", (0, 0), [W, H], touch=True, image=DIM,
                              children=[image("Image_bg", (W / 2.0, 640), bg)] + children)]))


def start_level_layer():
    rw, rh = image_size("ui_images/ribbon_purple.png")
    rib = image("Image_ribbon", (W / 2.0, 1008), "ui_images/ribbon_purple.png", children=[
        text("Text_level_caption", (rw / 2.0 - 8, rh / 2.0 + 8), "Level", anchor=(1, 0.5),
             scale=RIBBON_TEXT_SCALE),
        text("textLevel", (rw / 2.0 + 8, rh / 2.0 + 8), "1", anchor=(0, 0.5), scale=RIBBON_TEXT_SCALE),
    ])
    return dialog([rib] + stars(STAR_NAMES, 836) + score_well("best", 640, "Best score", "text_best_score") + [
        button("btn_next", (W / 2.0, 400), "play"),
        button("btn_close", (630, 1000), "close"),
    ])


def win_layer():
    return dialog([ribbon_with("ui_images/ribbon_green.png", "Image_ribbon", "Well done!", 1008, True)]
                  + stars(STAR_NAMES, 836)
                  + score_well("you", 680, "Score", "text_you_score")
                  + score_well("best", 530, "Best score", "text_best_score") + [
                      button("btn_next", (W / 2.0, 370), "next"),
                      button("btn_close", (630, 1000), "close"),
                  ])


def fail_layer():
    return dialog([
        ribbon_with("ui_images/ribbon_red.png", "Image_ribbon", "", 1008),
        text("textMovesLose", (W / 2.0, 1016), "Out of moves!", scale=RIBBON_TEXT_SCALE),
        text("textTimesLose", (W / 2.0, 1016), "Time is up!", scale=RIBBON_TEXT_SCALE, visible=False),
        image("Image_heart", (W / 2.0, 820), "ui_images/lose_heart.png"),
        image("Image_well", (W / 2.0, 620), "ui_images/well_score.png"),
        text("textMoves", (W / 2.0, 620), "Play on with 5 more moves"),
        text("textTimes", (W / 2.0, 640), "Play on with", visible=False),
        text("textTimeCounts", (W / 2.0, 600), "15 more seconds", visible=False),
        button("btn_next", (W / 2.0, 400), "revive"),
        button("btn_close", (630, 1000), "close"),
    ])


# --------------------------------------------------------------------------
# pause: shows on frames 10..61, hides on 70..115


def puased_layer():
    u = "ui_images/"
    kids = [
        image("Image_bg", (W / 2.0, 640), u + "dialog_pause.png"),
        ribbon_with(u + "ribbon_purple.png", "Image_ribbon", "Paused", 978, True),
        button("btn_resume", (W / 2.0, 830), "resume"),
        button("btn_retart", (W / 2.0, 700), "restart"),
        button("btn_menu", (W / 2.0, 570), "menu"),
        image("Image_well", (W / 2.0, 410), u + "well_score.png"),
        # The game has music and no sound effects: the sound switch, which the dialog still looks up,
        # stays hidden, and the music switch sits alone in the middle of the well.
        N("CheckBox", "box_sound", (206, 412), image=u + "cb_sound_on.png", cross=u + "cb_cross.png",
          selected=False, visible=False),
        N("CheckBox", "box_music", (318, 412), image=u + "cb_music_on.png", cross=u + "cb_cross.png",
          selected=False),
        text("Text_sound", (260, 410), "Sound", anchor=(0, 0.5), visible=False),
        text("Text_music", (372, 410), "Music", anchor=(0, 0.5)),
    ]
    panel = layout("Panel_all", (W / 2.0, H / 2.0), [W, H], anchor=(0.5, 0.5), touch=True, children=kids)
    tracks = [
        track("Panel_all", "scale", [(0, 0.3, 0.3), (10, 0.3, 0.3, "out"), (36, 1.08, 1.08, "inOut"),
                                     (50, 0.97, 0.97, "inOut"), (61, 1.0, 1.0), (70, 1.0, 1.0, "out"),
                                     (84, 1.08, 1.08, "in"), (115, 0.3, 0.3)]),
        track("Panel_all", "opacity", [(0, 0), (10, 0), (28, 255), (95, 255), (115, 0)]),
    ]
    # the dim stays put and fades while the card grows and shrinks
    dim = layout("Panel_dim", (0, 0), [W, H], image=DIM)
    tracks.append(track("Panel_dim", "opacity", [(0, 0), (10, 0), (28, 255), (95, 255), (115, 0)]))
    return scene(root([dim, panel]), timeline(115, [("show", 10, 61), ("hide", 70, 115)], tracks))


def exit_game_layer():
    u = "ui_images/"
    return dialog([
        ribbon_with(u + "ribbon_red.png", "Image_ribbon", "Leave the game?", 842),
        image("Image_well", (W / 2.0, 680), u + "well_score.png"),
        text("Text_message", (W / 2.0, 680), "Your progress is kept."),
        button("btn_close", (212, 540), "stay"),
        button("btn_next", (508, 540), "quit"),
    ], bg=u + "dialog_small.png")


SCENES = {
    "start_interface_layer.csb": start_interface_layer,
    "levels_layer.csb": levels_layer,
    "main_moves_toolBar_layer.csb": main_moves_toolbar_layer,
    "target_mask_layer.csb": target_mask_layer,
    "single_tools_layer.csb": single_tools_layer,
    "start_level_layer.csb": start_level_layer,
    "winLayer.csb": win_layer,
    "fail_layer.csb": fail_layer,
    "puased_layer.csb": puased_layer,
    "exit_game_layer.csb": exit_game_layer,
}


def main():
    import check_scenes

    os.makedirs(OUT, exist_ok=True)
    for name, build in SCENES.items():
        data = json.dumps(build(), indent=1) + "\n"
        with open(os.path.join(OUT, name), "w", newline="\n") as f:
            f.write(data)
    sys.exit(check_scenes.main())


if __name__ == "__main__":
    main()

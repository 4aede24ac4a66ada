#!/usr/bin/env python3
"""Checks the scene files in assets/CSBFILE against what the game looks up in them.

python3 tools/ui/check_scenes.py   (gen_scenes.py runs it after writing)
For every widget the game finds: it exists once, has the kind the game casts it
to, and sits where the game looks (a direct child of a named parent, or anywhere
below one for a recursive search). Also: the timelines hold the frames and
animations the game plays and name nodes of the tree, every image exists,
nothing of the HUD or the booster bar reaches into the 9 x 9 board, and every
text reads at 14 sp or more on a phone. Exits 1 with one line per fault.
"""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
CSB = os.path.join(ASSETS, "CSBFILE")
FONTS = {"fonts/levels_num_font.fnt", "fonts/score_and_element.fnt", "fonts/hud_digits.fnt",
         "fonts/default_text.fnt", "fonts/title_font.fnt", "fonts/logo_font.fnt"}
# The board of a 720 x 1280 screen: 300 points kept above it, 150 below, nine cells of 75 points.
BOARD = (22.5, 227.5, 697.5, 902.5)
# Text sizes on a phone. The exact-fit view spreads the 720 design points over the screen's width; a typical
# phone is 360 dp wide (the narrow end of common phones), and at the default font scale 1 sp = 1 dp, so
#   sp = font size in design points (the font's own size x every scale down to the text) x 360 / 720.
PHONE_WIDTH_DP = 360.0
DESIGN_WIDTH = 720.0
MIN_TEXT_SP = 14.0
DEFAULT_TEXT_FONT = "fonts/default_text.fnt"  # what a plain Text is drawn with, whatever its fontSize


def child(parent, name, kind=None):
    return ("child", parent, name, kind)


def below(parent, name, kind=None):
    return ("below", parent, name, kind)


def each(fn, parent, names, kind):
    return [fn(parent, n, kind) for n in names]


WORDS = ("one", "two", "three", "four")
IMAGES = ("imageOne", "imageTwo", "imageThree", "imageFour")
STARS = ("Image_star_left_gray", "Image_star_mid_gray", "Image_star_right_gray", "image_star_yellow_left",
         "image_star_yellow_middle", "image_star_yellow_right")

CONTRACT = {
    "start_interface_layer.csb": {
        "widgets": [child("root", "Panel_all"), child("Panel_all", "Panel_start"),
                    child("Panel_start", "btn_startGame", "Button")],
        "frames": 80, "animations": []},
    "levels_layer.csb": {
        "widgets": [child("root", "Panel_bgm"), child("Panel_bgm", "Panel_top"),
                    child("Panel_top", "btn_back", "Button"), child("root", "lv_levels", "ListView")]},
    "main_moves_toolBar_layer.csb": {
        "widgets": [child("root", "Panel_all", "Layout"), child("Panel_all", "Panel_top_bar"),
                    child("Panel_top_bar", "btn_paused", "Button"), child("Panel_top_bar", "Panel_bar_star"),
                    child("Panel_bar_star", "fontLabel_moves", "TextBMFont"),
                    below("Panel_all", "loadingBar_star", "LoadingBar"),
                    child("Panel_top_bar", "Panel_level_score_suger"),
                    child("Panel_level_score_suger", "Panel_level_score"),
                    child("Panel_level_score_suger", "Panel_suger"),
                    child("Panel_level_score", "fontLabel_level", "TextBMFont"),
                    child("Panel_level_score", "fontLabel_score", "TextBMFont")]
        + each(child, "Panel_bar_star", ("Image_star_left", "Image_star_mid", "Image_star_right"), "ImageView")
        + each(child, "Panel_suger", ["fontLabel_" + w for w in WORDS], "TextBMFont")
        + each(child, "Panel_suger", IMAGES, "Sprite")
        + each(child, "Panel_suger", ("fontLabel_front", "fontLabel_char", "fontLabel_behind"), "TextBMFont")
        + each(below, "Panel_all", ("textMoves", "textTimes", "textGoal"), "Text")},
    "target_mask_layer.csb": {
        "widgets": [child("root", "Panel_1"), child("Panel_1", "Panel_content", "Layout")]
        + each(child, "Panel_content", IMAGES, "Sprite")
        + each(child, "Panel_content", ["fontLabel_" + w for w in WORDS], "TextBMFont"),
        "animations": ["show"]},
    "single_tools_layer.csb": {
        "widgets": [child("root", "panel_all")]
        + each(below, "panel_all", ("btn_impact_wave", "btn_bomb", "btn_color_ball"), "Button")
        + each(below, "panel_all", ("textImpactWave", "textBomb", "textColorBall"), "Text")},
    "start_level_layer.csb": {
        "widgets": [child("root", "panel_all", "Layout"), below("panel_all", "textLevel", "Text"),
                    below("panel_all", "text_best_score", "TextBMFont")]
        + each(below, "panel_all", STARS, "ImageView") + each(below, "panel_all", ("btn_close", "btn_next"), "Button")},
    "winLayer.csb": {
        "widgets": [child("root", "panel_all", "Layout")]
        + each(below, "panel_all", ("text_best_score", "text_you_score"), "TextBMFont")
        + each(below, "panel_all", STARS, "ImageView") + each(below, "panel_all", ("btn_close", "btn_next"), "Button")},
    "fail_layer.csb": {
        "widgets": [child("root", "panel_all", "Layout")]
        + each(below, "panel_all", ("btn_close", "btn_next"), "Button")
        + each(below, "panel_all", ("textMovesLose", "textMoves", "textTimesLose", "textTimes", "textTimeCounts"),
               "Text")},
    "puased_layer.csb": {
        "widgets": [child("root", "Panel_all")]
        + each(child, "Panel_all", ("btn_resume", "btn_retart", "btn_menu"), "Button")
        + each(child, "Panel_all", ("box_sound", "box_music"), "CheckBox"),
        # found by the dialog, but there are no sound effects to switch
        "hidden": ["box_sound", "Text_sound"],
        "frames": 115, "animations": []},
    "exit_game_layer.csb": {
        "widgets": [child("root", "panel_all")] + each(below, "panel_all", ("btn_close", "btn_next"), "Button")},
}
OFF_BOARD = ("main_moves_toolBar_layer.csb", "single_tools_layer.csb")


def walk(node, parent=None, out=None, box=(0.0, 0.0, 1.0, 1.0)):
    """Yields (node, parent, world box) depth-first; the box ignores rotation."""
    ox, oy, sx, sy = box
    w, h = node.get("size", [0, 0])
    ax, ay = node.get("anchor", [0, 0] if node.get("type") in ("Node", "Layout", "ListView") else [0.5, 0.5])
    s = node.get("scale", 1.0)
    px, py = node.get("pos", [0, 0])
    # the node's local origin (its bottom-left) in world space
    lx = ox + sx * (px - ax * w * s)
    ly = oy + sy * (py - ay * h * s)
    mine = (lx, ly, sx * s, sy * s)
    out.append((node, parent, (lx, ly, lx + w * sx * s, ly + h * sy * s)))
    for k in node.get("children", []):
        walk(k, node, out, mine)
    return out


def font_size(rel, cache={}):
    """The size a bitmap font was made at (its info line), in design points."""
    if rel not in cache:
        cache[rel] = None
        try:
            with open(os.path.join(ASSETS, rel)) as f:
                for word in f.readline().split():
                    if word.startswith("size="):
                        cache[rel] = float(word[5:])
        except (OSError, ValueError):
            pass
    return cache[rel]


def check_text_sizes(name, node, faults, scale=1.0):
    """Every Text and TextBMFont reads at MIN_TEXT_SP or more on a typical phone, and a Text's fontSize says
    the size it is drawn at."""
    scale *= node.get("scale", 1.0)
    if node.get("type") in ("Text", "TextBMFont"):
        font = node.get("font") or DEFAULT_TEXT_FONT
        size = font_size(font)
        if size is None:
            faults.append("%s: %s: the font %s has no size" % (name, node.get("name"), font))
        else:
            drawn = size * scale
            sp = drawn * PHONE_WIDTH_DP / DESIGN_WIDTH
            if sp < MIN_TEXT_SP - 1e-6:
                faults.append("%s: %s is %.1f sp on a phone (%.1f design points), under %.0f sp" %
                              (name, node.get("name"), sp, drawn, MIN_TEXT_SP))
            if node["type"] == "Text" and abs(node.get("fontSize", drawn) - drawn) > 0.5:
                faults.append("%s: %s says fontSize %s but is drawn at %.1f" %
                              (name, node.get("name"), node.get("fontSize"), drawn))
    for k in node.get("children", []):
        check_text_sizes(name, k, faults, scale)


def check(name, doc, faults):
    want = CONTRACT[name]
    nodes = walk(doc["root"], None, [])
    by_name = {}
    for n, p, b in nodes:
        by_name.setdefault(n.get("name"), []).append((n, p, b))

    def ancestors(n):
        chain = []
        parent = {id(k): p for k, p, _ in nodes}
        p = parent.get(id(n))
        while p is not None:
            chain.append(p.get("name"))
            p = parent.get(id(p))
        return chain

    for how, parent, wname, kind in want["widgets"]:
        found = by_name.get(wname, [])
        if len(found) != 1:
            faults.append("%s: %s appears %d times" % (name, wname, len(found)))
            continue
        n, p, _ = found[0]
        if kind and n["type"] != kind:
            faults.append("%s: %s is a %s, not a %s" % (name, wname, n["type"], kind))
        if how == "child" and (p.get("name") if p else None) != parent:
            faults.append("%s: %s is not a direct child of %s" % (name, wname, parent))
        if how == "below" and parent not in ancestors(n):
            faults.append("%s: %s is not below %s" % (name, wname, parent))
    check_text_sizes(name, doc["root"], faults)
    for wname in want.get("hidden", []):
        for n, _, _ in by_name.get(wname, []):
            if n.get("visible", True):
                faults.append("%s: %s is shown, but switches nothing" % (name, wname))
    for n, _, _ in nodes:
        for key in ("image", "pressed", "disabled", "cross"):
            if n.get(key) and not os.path.exists(os.path.join(ASSETS, n[key])):
                faults.append("%s: %s names a missing image %s" % (name, n.get("name"), n[key]))
        if n.get("font") and n["font"] not in FONTS:
            faults.append("%s: %s names an unknown font %s" % (name, n.get("name"), n["font"]))
    tl = doc.get("timeline")
    if "frames" in want or "animations" in want:
        if not tl:
            faults.append("%s: no timeline" % name)
            return
        if tl.get("duration", 0) < want.get("frames", 0):
            faults.append("%s: timeline ends before frame %d" % (name, want["frames"]))
        names = [a["name"] for a in tl.get("animations", [])]
        for a in want.get("animations", []):
            if a not in names:
                faults.append("%s: no animation %s" % (name, a))
    for t in (tl or {}).get("tracks", []):
        if t["node"] not in by_name:
            faults.append("%s: a track names no node (%s)" % (name, t["node"]))
        frames = [k[0] for k in t["keys"]]
        if frames != sorted(set(frames)) or frames[-1] > tl["duration"]:
            faults.append("%s: keys of %s.%s out of order or past the end" % (name, t["node"], t["property"]))
    if name in OFF_BOARD:
        x0, y0, x1, y1 = BOARD
        for n, _, b in nodes:
            drawn = n.get("image") or n["type"] in ("Button", "Text", "TextBMFont")
            if drawn and b[0] < x1 and b[2] > x0 and b[1] < y1 and b[3] > y0:
                faults.append("%s: %s reaches into the board (%.0f..%.0f)" % (name, n.get("name"), b[1], b[3]))


def main():
    faults = []
    for name in sorted(CONTRACT):
        path = os.path.join(CSB, name)
        try:
            with open(path) as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            faults.append("%s: %s" % (name, e))
            continue
        check(name, doc, faults)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Tests of the scene checker's rules that the shipped files pass and so never show failing.

    python3 -m unittest discover -s tools/ui -p 'test_*.py'
"""

import copy
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import check_scenes  # noqa: E402


def text(kind="Text", scale=1.0, font=None, font_size=None):
    node = {"type": kind, "name": "caption", "scale": scale}
    if font:
        node["font"] = font
    if font_size is not None:
        node["fontSize"] = font_size
    return node


class TextSizeTest(unittest.TestCase):
    def test_captions_under_14_sp_and_a_wrong_font_size_are_faults(self):
        # The default text font is 28 design points: 14 sp at scale 1 on a 360 dp phone.
        cases = [
            ("plain text at scale 1", text(), []),
            ("scaled under 14 sp", text(scale=0.9), ["12.6 sp"]),
            ("scaled through a parent", {"type": "Node", "scale": 0.5, "children": [text(scale=1.5)]},
             ["10.5 sp"]),
            ("a big font scaled down stays above", text("TextBMFont", 0.6, "fonts/title_font.fnt"), []),
            ("a fontSize that is not what is drawn", text(font_size=24), ["says fontSize 24"]),
            ("a fontSize that is", text(font_size=28), []),
        ]
        for what, node, says in cases:
            with self.subTest(what):
                faults = []
                check_scenes.check_text_sizes("x.csb", node, faults)
                self.assertEqual(len(faults), len(says), faults)
                for fault, part in zip(faults, says):
                    self.assertIn(part, fault)


class HiddenTest(unittest.TestCase):
    def test_the_pause_dialogs_sound_box_shown_again_is_a_fault(self):
        name = "puased_layer.csb"
        with open(os.path.join(check_scenes.CSB, name)) as f:
            doc = json.load(f)
        faults = []
        check_scenes.check(name, doc, faults)
        self.assertEqual(faults, [])

        def show(node):
            if node.get("name") == "box_sound":
                node["visible"] = True
            for k in node.get("children", []):
                show(k)

        shown = copy.deepcopy(doc)
        show(shown["root"])
        faults = []
        check_scenes.check(name, shown, faults)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("box_sound is shown", faults[0])


if __name__ == "__main__":
    unittest.main()

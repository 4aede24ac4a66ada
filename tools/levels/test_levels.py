#!/usr/bin/env python3
"""Tests of the level generator's drift check.

    python3 -m unittest discover -s tools/levels -p 'test_*.py'
"""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import gen_levels  # noqa: E402


def level(**changes):
    data = {
        "name": "Fixture",
        "Objective": {"levelTpye": 1, "levelCondition": 20, "targetType": 2, "target": {"A": 10}},
        "levelMasteryScore1": 100, "levelMasteryScore2": 200, "levelMasteryScore3": 300,
        "board": {"visibleSize": {"height": 5, "width": 5}},
    }
    for key, value in changes.items():
        if key in ("levelTpye", "levelCondition", "targetType", "target"):
            data["Objective"][key] = value
        else:
            data[key] = value
    return gen_levels.dump(data) + "\n"


class DriftTest(unittest.TestCase):
    def test_only_the_tuned_fields_may_differ(self):
        cases = [
            ("the same file", level(), []),
            ("tuned limit and stars", level(levelCondition=31, levelMasteryScore1=5, levelMasteryScore3=900), []),
            ("a score goal's pass score is tuned", level(targetType=1, target=4000), None),
            ("another kind of limit", level(levelTpye=2), ["Objective"]),
            ("a collection goal's counts are tuned", level(target={"A": 12}), []),
            ("a collection goal's kinds are not", level(target={"A": 10, "B": 4}), ["Objective"]),
            ("a board edited by hand", level(board={"visibleSize": {"height": 6, "width": 5}}), ["board"]),
            ("a field the generator does not write", level(extra=1), ["extra"]),
        ]
        for why, shipped, fields in cases:
            with self.subTest(why):
                generated = level(targetType=1, target=3000) if fields is None else level()
                if fields is None:
                    fields = []
                problems = gen_levels.drift(generated, shipped)
                self.assertEqual([p.split(" ")[0] for p in problems], fields, problems)

    def test_a_reformatted_or_broken_file_is_drift(self):
        text = level()
        self.assertEqual(gen_levels.drift(text, json.dumps(json.loads(text)) + "\n"),
                         ["not in the generator's layout"])
        self.assertTrue(gen_levels.drift(text, "{")[0].startswith("not JSON"))


if __name__ == "__main__":
    unittest.main()

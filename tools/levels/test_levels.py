#!/usr/bin/env python3
"""Tests of the level generator's drift check, its preset first boards, the level checker's first-board
rule and the tuning's star thresholds, pass scores and limits.

    python3 -m unittest discover -s tools/levels -p 'test_*.py'
"""

import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import check_levels  # noqa: E402
import gen_levels  # noqa: E402
import tune_levels  # noqa: E402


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


class ScratchTest(unittest.TestCase):
    """A test with a scratch folder of its own, self.tmp, removed after it."""

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.tmp = self._dir.name

    def tearDown(self):
        self._dir.cleanup()


class LevelHashTest(ScratchTest):
    def test_it_is_the_simulators_fnv1a_of_the_file(self):
        # CAMPAIGN.md shows a report's win rate only where the report's level_hash is the file's.
        for text, want in ((b"", "cbf29ce484222325"), (b"a", "af63dc4c8601ec8c"), (b"foobar", "85944171f73967e8")):
            with self.subTest(text=text):
                path = os.path.join(self.tmp, "level.json")
                with open(path, "wb") as f:
                    f.write(text)
                self.assertEqual(gen_levels.level_hash(path), want)


class PresetTest(ScratchTest):
    def test_first_boards_have_no_match_and_teach_their_piece(self):
        tables = gen_levels.load_tables()
        for number, entry in enumerate(gen_levels.CAMPAIGN, 1):
            with self.subTest(level=number):
                board = gen_levels.Board(entry, tables)
                grid = gen_levels.preset_board(number, entry, board)
                self.assertEqual(set(grid), set(gen_levels.colour_cells(board)))
                self.assertFalse(gen_levels.has_match(grid))
                self.assertTrue(gen_levels.matching_swaps(board, grid))
        # The taught swap and the lines it makes through the cell it moves into.
        want = {"row": (4, 1), "column": (1, 4), "bomb": (3, 3), "ball": (5, 1)}
        for number, kind in gen_levels.TEACH.items():
            with self.subTest(teach=number):
                entry = gen_levels.CAMPAIGN[number - 1]
                board = gen_levels.Board(entry, tables)
                grid = gen_levels.preset_board(number, entry, board)
                _, swap, _ = gen_levels.teach_pattern(kind, board, entry["colours"][0])
                self.assertEqual(gen_levels.swap_lines(grid, *swap), (want[kind], True))

    def test_the_checker_refuses_a_first_board_with_a_line_of_three(self):
        with open(os.path.join(gen_levels.ROOT, "assets", "Level", "6.json")) as f:
            data = json.load(f)
        tables = check_levels.check_tables(gen_levels.ROOT, [])
        for cells, faults in ((["A", "B", "A"], 0), (["A", "A", "A"], 1)):
            with self.subTest(cells=cells):
                data["board"]["pieces"] = [["@#0#0#0#"] * 9 for _ in range(9)]
                for c, key in enumerate(cells):
                    data["board"]["pieces"][4][c] = key + "#0#0#0#"
                path = os.path.join(self.tmp, "6.json")
                with open(path, "w") as f:
                    f.write(gen_levels.dump(data) + "\n")
                problems = []
                check_levels.check_level(path, tables, problems)
                self.assertEqual(len([p for p in problems if "line of three" in p]), faults, problems)


class TuneTest(unittest.TestCase):
    def test_the_bar_leaves_out_the_end_bonus_and_the_dialog_needs_more_than_a_threshold(self):
        stars = tune_levels.thresholds(7000)
        self.assertEqual(stars, [3000, 5000, 7000])
        # (score, moves or seconds left at the win, timed, bar, dialog)
        for score, left, timed, bar, dialog in (
                (3299, 1, False, 0, 1),  # 300 for the last move: the bar stops at 29.99 %
                (3300, 1, False, 1, 1),
                (5000, 2, True, 2, 1),  # two seconds give no points: the bar at its mark, the dialog not above
                (5001, 2, True, 2, 2),
                (12000, 10, False, 2, 3),  # 3000 + 2100 + 1200 + 300 for ten moves: the bar at 54 %
                (12000, 30, True, 2, 3),  # the same 6600 for thirty seconds
                (7600, 7, True, 3, 3)):  # seven seconds: 600
            with self.subTest(score=score, left=left, timed=timed):
                self.assertEqual(tune_levels.bar_stars(score, left, timed, stars[2]), bar)
                self.assertEqual(tune_levels.dialog_stars(score, stars), dialog)

    def test_the_bar_model_matches_the_hud_when_the_win_dialog_opens(self):
        # Stars lit on the HUD's bar at the win dialog, read from replays of recorded games of the human
        # stand-in (`--replay ... --dump`): (level, third threshold, timed, total score, left, lit).
        seen = [
            (1, 28490, False, 12460, 1, 0),  # the dialog's one star, which the bar never lit
            (1, 28490, False, 24180, 9, 1),  # 5400 move points: two stars in the dialog, one on the bar
            (10, 7490, False, 7540, 4, 2),
            (31, 30520, False, 25320, 2, 2),
            (15, 49910, True, 71320, 63, 2),
            (44, 6860, True, 9560, 15, 3),
        ]
        for level, third, timed, score, left, lit in seen:
            with self.subTest(level=level, score=score):
                self.assertEqual(tune_levels.bar_stars(score, left, timed, third), lit)

    def test_star_thresholds_agree_with_the_bar_as_the_dialog_opens(self):
        # Wins with no move points (two seconds left): the level's shares are there to be had.
        plain = [(6000 + 20 * i, 2) for i in range(300)]  # 6000 .. 11980
        # Wins with 1 to 12 moves left, whose move points the bar never sees.
        bonus = [(6000 + 20 * i + gen_levels.move_bonus(1 + i % 12, False), 1 + i % 12) for i in range(300)]
        for wins, timed in ((plain, True), (bonus, False)):
            for level in (1, 55):
                with self.subTest(timed=timed, level=level):
                    stars = tune_levels.star_thresholds(wins, level, timed)
                    self.assertEqual(stars[0], stars[2] // 70 * 30)
                    self.assertEqual(stars[2] % 70, 0)
                    self.assertLess(stars[0], stars[1])
                    self.assertLess(stars[1], stars[2])
                    self.assertGreaterEqual(tune_levels.agreement(wins, stars, timed), 0.95)
                    if timed:
                        three = sum(1 for v, _ in wins if v > stars[2]) / float(len(wins))
                        self.assertAlmostEqual(three, gen_levels.star_share(level)[2], delta=0.05)
        # The bar's marks set from the whole score, as if the bar counted the move points, disagree often.
        stars = tune_levels.star_thresholds([(v, 2) for v, _ in bonus], 1, True)
        self.assertLess(tune_levels.agreement(bonus, stars, False), 0.8)

    def test_pass_score_and_limit_reach_the_target(self):
        scores = [100 * i for i in range(1, 101)]  # 100 .. 10000
        for want, expect in ((0.5, 5100), (0.9, 1100), (1.0, 100)):
            with self.subTest(want=want):
                self.assertEqual(tune_levels.pass_score(scores, want), expect)
        # Ten wins with 1 to 10 moves left at a limit of 20 and ten losses.
        games = [[g, 1, 0, g + 1] for g in range(10)] + [[g, 0, 0, 0] for g in range(10, 20)]
        self.assertEqual(tune_levels.fit_limit(games, 20, 8, 0.25), (15, 0.25, 15))
        # Easier than the target even at the floor: the floor, with the limit it would have had.
        self.assertEqual(tune_levels.fit_limit(games, 20, 16, 0.25), (16, 0.3, 15))
        # Harder than the target at the probe's own limit: that limit, and no limit reaches it.
        self.assertEqual(tune_levels.fit_limit(games, 20, 8, 0.75), (20, 0.5, None))


def report(levels, bots, games=2, seed=7, tag="old", **fields):
    """A simulator report of `levels` (first, last) for `bots` (name -> think), each run's hash `tag`."""
    runs = [{"level": n, "bot": b, "think": think, "level_hash": tag, "games": games,
             "results": [[g, 1, 100, 1, 1] for g in range(games)]}
            for n in range(levels[0], levels[1] + 1) for b, think in sorted(bots.items())]
    data = {"seed": seed, "bots": sorted(bots), "games_per_level": games, "games_per_bot": {b: games for b in bots},
            "level_range": list(levels), "shard": [1, 1], "interrupted": False, "levels": runs, "errors": []}
    data.update(fields)
    return data


class SpliceTest(unittest.TestCase):
    def test_parts_take_the_place_of_their_bots_runs_of_their_levels(self):
        whole = report((1, 3), {"human": 1.5, "valid": 1.5})
        whole["errors"] = [{"level": 2, "bot": "valid", "error": "old fault", "level_hash": "old"}]
        human = report((2, 2), {"human": 1.5}, tag="new")
        valid = report((2, 2), {"valid": 1.5}, tag="new",
                       errors=[{"level": 2, "bot": "valid", "error": "new fault", "level_hash": "new"}])
        out = tune_levels.splice_report(whole, [("human.json", human), ("valid.json", valid)])
        self.assertEqual([(r["level"], r["bot"], r["level_hash"]) for r in out["levels"]],
                         [(1, "human", "old"), (1, "valid", "old"), (2, "human", "new"), (2, "valid", "new"),
                          (3, "human", "old"), (3, "valid", "old")])
        self.assertEqual([e["error"] for e in out["errors"]], ["new fault"])
        self.assertEqual(whole["levels"][2]["level_hash"], "old")  # the report read is left as it was

    def test_a_part_that_is_not_of_the_same_run_is_refused(self):
        whole = report((1, 3), {"human": 1.5, "valid": 1.5}, games_per_bot={"human": 2, "valid": 1})
        cases = [
            ("another seed", report((2, 2), {"human": 1.5}, seed=8), "seed is 8"),
            ("other games per level", report((2, 2), {"valid": 1.5}), "valid played 2 games"),
            ("another think", report((2, 2), {"human": 0.0}), "thought other"),
            ("a shard", report((2, 2), {"human": 1.5}, shard=[1, 2]), "not a whole run"),
            ("an interrupted run", report((2, 2), {"human": 1.5}, interrupted=True), "not a whole run"),
            ("levels past the report's", report((3, 4), {"human": 1.5}), "levels 3-4"),
            ("a bot the report has not", report((2, 2), {"greedy": 0.0}), "not one of the report's"),
        ]
        for why, part, said in cases:
            with self.subTest(why):
                with self.assertRaises(SystemExit) as stop:
                    tune_levels.splice_report(whole, [("part.json", part)])
                self.assertIn(said, str(stop.exception.code))


if __name__ == "__main__":
    unittest.main()

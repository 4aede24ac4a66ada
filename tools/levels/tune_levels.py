#!/usr/bin/env python3
"""Tunes the campaign's limits and star thresholds from a simulator report of the greedy bot.

Two steps:

  tune_levels.py probe --out DIR [--scale 1.6]
      An asset root in DIR like assets/, with every level's limit (moves or seconds) raised by the
      scale, so that the bot's games show how many moves or seconds each win had to spare.
  vantrel sim --assets DIR --bot greedy --games 200 --jobs $(nproc) --out probe.json
  tune_levels.py apply --report probe.json [--levels assets/Level]
      Writes each level's limit so that the greedy win rate falls gently from about 95 % at level 1 to
      about 35 % at the last level (never under 25 %), and its star thresholds at the scores of those
      wins: one star for any win, two at about the median, three at about the top fifth.

The board, the kinds and the goal stay as they are. A game's play does not depend on the limit, only
its end does: a win that met the goal with k moves (or seconds) left is still a win with a limit up to
k - 1 lower, and its bonus shrinks by what the end-of-level bonus pays for the missing moves. So one
probe run predicts the win rate and the final scores of every lower limit exactly, bonus line clears
apart.
"""
import argparse
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from gen_levels import dump, end_bonus  # noqa: E402  the campaign's own file layout and bonus model

FIRST_RATE, LAST_RATE, FLOOR_RATE = 0.95, 0.35, 0.25
WON = 1


def target_rate(level, last):
    if last <= 1:
        return FIRST_RATE
    return FIRST_RATE - (FIRST_RATE - LAST_RATE) * (level - 1) / (last - 1)


def level_files(level_dir):
    numbers = sorted(int(n[:-5]) for n in os.listdir(level_dir) if n.endswith(".json") and n[:-5].isdigit())
    return [(n, os.path.join(level_dir, "%d.json" % n)) for n in numbers]


def write_level(path, data):
    with open(path, "w", newline="\n") as f:
        f.write(dump(data) + "\n")


def probe(args):
    src = os.path.join(ROOT, "assets")
    if os.path.exists(args.out):
        sys.exit("tune_levels: %s exists already" % args.out)
    os.makedirs(args.out)
    for name in os.listdir(src):
        if name != "Level":
            os.symlink(os.path.join(src, name), os.path.join(args.out, name))
    os.makedirs(os.path.join(args.out, "Level"))
    for n, path in level_files(os.path.join(src, "Level")):
        with open(path) as f:
            data = json.load(f)
        obj = data["Objective"]
        obj["levelCondition"] = int(obj["levelCondition"] * args.scale + 0.999)
        write_level(os.path.join(args.out, "Level", "%d.json" % n), data)
    print("tune_levels: probe levels in %s (limits x %.2f)" % (args.out, args.scale))


def predict(games, cut, timed):
    """Win flags and final scores of the probe's games with the limit lowered by `cut`."""
    wins, scores = 0, []
    for _game, outcome, score, left, _frames in games:
        if outcome != WON or left - cut < 1:
            continue
        wins += 1
        scores.append(score - end_bonus(left, timed) + end_bonus(left - cut, timed))
    return wins, scores


def pct(values, p):
    values = sorted(values)
    if not values:
        return 0
    at = p / 100.0 * (len(values) - 1)
    lo = int(at)
    hi = min(lo + 1, len(values) - 1)
    return values[lo] + (at - lo) * (values[hi] - values[lo])


def star_thresholds(scores, pass_score):
    floor100 = lambda v: int(v) // 100 * 100  # noqa: E731
    one = max(100, floor100(min(scores)))
    if pass_score:
        one = min(one, floor100(pass_score))
    two = max(one + 100, floor100(pct(scores, 50)))
    three = max(two + 100, floor100(pct(scores, 80)))
    return [one, two, three]


def apply(args):
    with open(args.report) as f:
        report = json.load(f)
    runs = {r["level"]: r for r in report["levels"] if r["bot"] == "greedy"}
    files = level_files(args.levels)
    last = max(n for n, _ in files)
    lines = []
    for n, path in files:
        run = runs.get(n)
        if not run or not run["results"]:
            lines.append("%2d: no greedy games in the report; left as it is" % n)
            continue
        with open(path) as f:
            data = json.load(f)
        obj = data["Objective"]
        timed = obj["levelTpye"] == 2
        probe_limit = run["condition"]
        games = run["results"]
        want = max(FLOOR_RATE, target_rate(n, last))
        best = None
        for limit in range(1, probe_limit + 1):
            wins, scores = predict(games, probe_limit - limit, timed)
            rate = wins / len(games)
            # The lowest limit that reaches the target; failing that, the one closest to it.
            if rate >= want:
                best = (limit, rate, scores)
                break
            if best is None or rate > best[1]:
                best = (limit, rate, scores)
        limit, rate, scores = best
        if not scores:
            lines.append("%2d: the bot won no probe game; left as it is" % n)
            continue
        obj["levelCondition"] = limit
        stars = star_thresholds(scores, obj["target"] if obj["targetType"] == 1 else 0)
        for i, s in enumerate(stars, 1):
            data["levelMasteryScore%d" % i] = s
        write_level(path, data)
        lines.append("%2d: %s %d -> %d, predicted win rate %.2f (target %.2f), stars %s"
                     % (n, "seconds" if timed else "moves", probe_limit, limit, rate, want, stars))
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("probe", help="an asset root with raised limits")
    p.add_argument("--out", required=True)
    p.add_argument("--scale", type=float, default=1.6)
    a = sub.add_parser("apply", help="write limits and stars from a probe report")
    a.add_argument("--report", required=True)
    a.add_argument("--levels", default=os.path.join(ROOT, "assets", "Level"))
    args = parser.parse_args()
    probe(args) if args.command == "probe" else apply(args)


if __name__ == "__main__":
    main()

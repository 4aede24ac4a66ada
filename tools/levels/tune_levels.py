#!/usr/bin/env python3
"""Tunes the campaign's limits, pass scores and star thresholds from simulator runs of the greedy bot,
so that its win rate falls gently from about 95 % at level 1 to about 35 % at the last level (never under
25 %). The board, the kinds and the goal type of each level stay as they are.

  tune_levels.py probe --out DIR [--scale 1.6]
      An asset root in DIR like assets/, with every level's limit (moves or seconds) raised by the scale.
  vantrel sim --assets DIR --bot greedy --games 200 --jobs $(nproc) --out probe.json
  tune_levels.py limits --report probe.json
      Collection and tile goals: the lowest limit that keeps the target win rate. A game's play does not
      depend on the limit, only its end does: a win that met the goal with k moves (or seconds) left is
      still a win with a limit up to k - 1 lower, so one probe run gives the win rate of every lower limit.
  tune_levels.py passes --bin build/vantrel [--games 200]
      Score goals keep their limit; the pass score is searched (the win rate falls as it rises) by
      running the simulator on each candidate.
  vantrel sim --bot greedy --games 200 --jobs $(nproc) --out final.json
  tune_levels.py stars --report final.json
      Star thresholds at the final scores of the wins: one star for any win, two at about the median,
      three at about the top fifth.
  tune_levels.py campaign [--report docs/sim-report.json]
      Rewrites tools/levels/CAMPAIGN.md from assets/Level as the files are (each step above that changes
      the shipped levels does so too), with the greedy win rate of the report where it played them as
      they are.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from gen_levels import dump, write_campaign_table  # noqa: E402  the campaign's own file layout and table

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


def read_level(path):
    with open(path) as f:
        return json.load(f)


def shadow_root(out):
    """An asset root at `out` that shares everything with assets/ except its own Level folder."""
    src = os.path.join(ROOT, "assets")
    os.makedirs(out)
    for name in os.listdir(src):
        if name != "Level":
            os.symlink(os.path.join(src, name), os.path.join(out, name))
    os.makedirs(os.path.join(out, "Level"))
    return os.path.join(out, "Level")


def probe(args):
    if os.path.exists(args.out):
        sys.exit("tune_levels: %s exists already" % args.out)
    level_dir = shadow_root(args.out)
    for n, path in level_files(os.path.join(ROOT, "assets", "Level")):
        data = read_level(path)
        obj = data["Objective"]
        obj["levelCondition"] = int(obj["levelCondition"] * args.scale + 0.999)
        write_level(os.path.join(level_dir, "%d.json" % n), data)
    print("tune_levels: probe levels in %s (limits x %.2f)" % (args.out, args.scale))


def greedy_runs(report_path):
    with open(report_path) as f:
        report = json.load(f)
    return {r["level"]: r for r in report["levels"] if r["bot"] == "greedy" and r["results"]}


def wins_with_cut(games, cut):
    return sum(1 for g in games if g[1] == WON and g[3] - cut >= 1)


def limits(args):
    runs = greedy_runs(args.report)
    files = level_files(args.levels)
    last = max(n for n, _ in files)
    for n, path in files:
        data = read_level(path)
        obj = data["Objective"]
        if obj["targetType"] == 1:
            continue
        run = runs.get(n)
        if not run:
            print("%2d: no greedy games in the report; left as it is" % n)
            continue
        games, probe_limit = run["results"], run["condition"]
        want = max(FLOOR_RATE, target_rate(n, last))
        # The lowest limit that reaches the target; failing that, the probe's own.
        limit = next((lim for lim in range(1, probe_limit + 1)
                      if wins_with_cut(games, probe_limit - lim) / len(games) >= want), probe_limit)
        rate = wins_with_cut(games, probe_limit - limit) / len(games)
        print("%2d: %s %d -> %d, win rate %.2f (target %.2f)"
              % (n, "seconds" if obj["levelTpye"] == 2 else "moves", obj["levelCondition"], limit, rate, want))
        obj["levelCondition"] = limit
        write_level(path, data)


def simulate(bin_path, root, level, games, jobs):
    out = os.path.join(root, "run.json")
    subprocess.run([bin_path, "sim", "--assets", root, "--levels", "%d-%d" % (level, level), "--games",
                    str(games), "--bot", "greedy", "--jobs", str(jobs), "--out", out],
                   check=True, stderr=subprocess.DEVNULL)
    with open(out) as f:
        entry = json.load(f)["levels"][0]
    return entry["wins"] / entry["games"]


def passes(args):
    files = level_files(args.levels)
    last = max(n for n, _ in files)
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "assets")
        level_dir = shadow_root(root)
        for n, path in files:
            shutil.copy(path, os.path.join(level_dir, "%d.json" % n))
        for n, path in files:
            data = read_level(path)
            obj = data["Objective"]
            if obj["targetType"] != 1:
                continue
            want = max(FLOOR_RATE, target_rate(n, last))

            def rate_at(score):
                obj["target"] = score
                write_level(os.path.join(level_dir, "%d.json" % n), data)
                return simulate(args.bin, root, n, args.games, args.jobs)

            # The win rate falls as the pass score rises: the highest score (in hundreds) that keeps it.
            lo, hi = obj["target"] // 100, obj["target"] // 100
            while rate_at(hi * 100) >= want and hi < 10000:
                lo, hi = hi, hi * 2
            while hi - lo > 1:
                mid = (lo + hi) // 2
                lo, hi = (mid, hi) if rate_at(mid * 100) >= want else (lo, mid)
            score = max(100, lo * 100)
            rate = rate_at(score)
            print("%2d: pass score %d -> %d, win rate %.2f (target %.2f)"
                  % (n, read_level(path)["Objective"]["target"], score, rate, want))
            write_level(path, data)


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


def stars(args):
    runs = greedy_runs(args.report)
    for n, path in level_files(args.levels):
        run = runs.get(n)
        scores = [g[2] for g in run["results"] if g[1] == WON] if run else []
        if not scores:
            print("%2d: no greedy win in the report; stars left as they are" % n)
            continue
        data = read_level(path)
        obj = data["Objective"]
        new = star_thresholds(scores, obj["target"] if obj["targetType"] == 1 else 0)
        for i, s in enumerate(new, 1):
            data["levelMasteryScore%d" % i] = s
        write_level(path, data)
        print("%2d: stars %s" % (n, new))


def campaign(args):
    for row in write_campaign_table(args.report):
        print(row)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    levels = os.path.join(ROOT, "assets", "Level")
    p = sub.add_parser("probe", help="an asset root with raised limits")
    p.add_argument("--out", required=True)
    p.add_argument("--scale", type=float, default=1.6)
    p = sub.add_parser("limits", help="limits of collection and tile goals from a probe report")
    p.add_argument("--report", required=True)
    p.add_argument("--levels", default=levels)
    p = sub.add_parser("passes", help="pass scores of score goals, searched with the simulator")
    p.add_argument("--bin", default=os.path.join(ROOT, "build", "vantrel"))
    p.add_argument("--games", type=int, default=200)
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    p.add_argument("--levels", default=levels)
    p = sub.add_parser("stars", help="star thresholds from the wins of a report")
    p.add_argument("--report", required=True)
    p.add_argument("--levels", default=levels)
    p = sub.add_parser("campaign", help="CAMPAIGN.md from the level files as they are")
    p.add_argument("--report", default=os.path.join(ROOT, "docs", "sim-report.json"))
    args = parser.parse_args()
    {"probe": probe, "limits": limits, "passes": passes, "stars": stars, "campaign": campaign}[args.command](args)
    # The table shows the shipped levels; keep it in step with every change to them.
    if args.command in ("limits", "passes", "stars") and os.path.samefile(args.levels, levels):
        write_campaign_table()


if __name__ == "__main__":
    main()

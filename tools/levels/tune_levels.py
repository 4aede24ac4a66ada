#!/usr/bin/env python3
"""Tunes the campaign's limits, pass scores, goal counts and star thresholds from simulator runs of the
human stand-in, to the designed curve of gen_levels.py (BANDS; the table in CAMPAIGN.md). The board,
the kinds, the colours and the goal's kinds of each level stay as they are. tools/levels/tune.sh runs
the whole procedure; the steps:

  tune_levels.py probe --out DIR [--scale 1.6]
      An asset root in DIR like assets/, where collection and tile goals have their limit (moves or
      seconds) raised by the scale and score goals a pass score no game reaches, so every game shows
      how far it gets.
  vantrel sim --assets DIR --bot human --games 400 --out probe.json
  tune_levels.py fit --report probe.json
      Score goals keep their limit; the pass score is the highest (in hundreds) that the target share of
      the probe's games reached: a game's play does not depend on the pass score, only its end does.
      Collection and tile goals: the lowest limit that keeps the target win rate, since a win that met
      the goal with k moves (or seconds) left is still a win with a limit up to k - 1 lower. Never under
      8 usable moves (20 seconds); under 12 moves (30 seconds) the colour counts of a collection goal
      grow and the level is probed again, and so is a level that the probe's limit leaves too hard. Prints the levels to probe
      again (none when all are settled).
  vantrel sim --bot human --games 400 --out final.json
  tune_levels.py stars --report final.json [--agree 0.95]
      Star thresholds with which the HUD's star bar, as it stands when the win dialog opens, shows the
      stars the dialog awards on at least --agree (plus a margin for a fresh seed) of the wins (the most
      agreement there is where no choice reaches it), and of those the thresholds whose shares of two-
      and three-star wins come nearest the level's target. The bar lights its stars at 30, 50 and 70 % of a fill of the score
      over a seventieth of the third threshold, but the points the end bonus adds for the moves left
      never reach it, while the dialog counts them: so the third threshold sets where all three marks
      lie, the second only moves the dialog's second star, and the first is the bar's first mark (the
      dialog gives every win a star).
  tune_levels.py check --report report.json
      The stand-in's win rate per level against its band, by band, with the levels that miss; and how
      often the star bar and the win dialog agree over its wins, with the levels under --agree.
  tune_levels.py splice --report docs/sim-report.json --out all.json PART.json...
      The report with the levels that whole runs of a few levels (PART, e.g. `vantrel sim --levels 36`)
      played put in place of its own runs of them, one part per bot. A game's seed depends only on the
      report's seed, the level and the game's number, so this is the report a run of all the levels
      would have written; the parts must be of that seed and of each bot's games per level and think.
      `vantrel sim merge all.json` then checks that it is whole, and draws its chart.
  tune_levels.py campaign [--report docs/sim-report.json]
      Rewrites tools/levels/CAMPAIGN.md from assets/Level as the files are (each step above that changes
      the shipped levels does so too).
"""
import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import gen_levels  # noqa: E402
from gen_levels import (BANDS, BAR_FILLS, COLOURS, STAND_IN, WON, agreement, band_text, bar_stars,  # noqa: E402
                        dialog_stars, dump, move_bonus, role, star_share, wins_of, write_campaign_table)

MIN_MOVES = 8  # usable moves on a collection or tile level
MIN_SECONDS = 20  # the same on a timed level, at the stand-in's pace
UNREACHABLE = 100000000  # a probe's pass score
AGREE = gen_levels.STAR_AGREEMENT  # the share of wins on which the bar and the dialog show the same stars
# The stars are fitted to this much more agreement, so that a check on a fresh seed still shows AGREE: at
# 600 wins the share's standard error is about 0.9 %.
AGREE_MARGIN = 0.015
LOOSE = 0.04  # a limit at its floor that wins this much above the target is too easy
# A shorter collection level has its colour counts grown: one move less there is too big a step.
COMFORT_MOVES, COMFORT_SECONDS = 12, 30


def target(level):
    """The win rate a level is tuned to: its band's middle (a tutorial level's lower bound plus a margin)."""
    _, low, high = role(level)
    return min(0.985, (low + high) / 2)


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
    for n, path in level_files(args.levels):
        data = read_level(path)
        obj = data["Objective"]
        if obj["targetType"] == 1:
            obj["target"] = UNREACHABLE
        else:
            obj["levelCondition"] = int(obj["levelCondition"] * args.scale + 0.999)
        write_level(os.path.join(level_dir, "%d.json" % n), data)
    print("tune_levels: probe levels in %s (limits x %.2f, pass scores out of reach)" % (args.out, args.scale))


def bot_runs(report_path, bot):
    if not os.path.exists(report_path):
        sys.exit("tune_levels: no report %s" % report_path)
    return {n: r for n, r in gen_levels.bot_runs(report_path, bot).items() if r["results"]}


def played_levels(report_path):
    """The levels a report's run was asked for: a level outside them is not the report's to tune."""
    with open(report_path) as f:
        lo, hi = json.load(f)["level_range"]
    return range(lo, hi + 1)


def wins_with_cut(games, cut):
    return sum(1 for g in games if g[1] == WON and g[3] - cut >= 1)


def pass_score(scores, want):
    """The highest pass score, in hundreds, that at least `want` of the scores reach."""
    scores = sorted(scores, reverse=True)
    reach = scores[max(0, math.ceil(want * len(scores)) - 1)]
    return max(100, int(reach) // 100 * 100)


def fit_limit(games, probe_limit, floor, want):
    """(limit, its win rate, the lowest limit with no floor that reaches the target or None). The limit is
    the one whose win rate is nearest the target, not under the floor: on a short level one move is a
    large step, and always rounding up would leave every level on the easy side of its band."""
    rate = lambda lim: wins_with_cut(games, probe_limit - lim) / len(games)  # noqa: E731
    free = next((lim for lim in range(1, probe_limit + 1) if rate(lim) >= want), None)
    if free is None:
        return probe_limit, rate(probe_limit), None
    limit = max(free, min(floor, probe_limit))
    if limit == free and limit - 1 >= floor and want - rate(limit - 1) < rate(limit) - want:
        limit -= 1
    return limit, rate(limit), free


def fit(args):
    runs, played = bot_runs(args.report, args.bot), played_levels(args.report)
    again = []
    for n, path in level_files(args.levels):
        if n not in played:
            continue
        run = runs.get(n)
        if not run:
            print("%2d: no games of %s in the report; left as it is" % (n, args.bot))
            continue
        data = read_level(path)
        obj = data["Objective"]
        want = target(n)
        games = run["results"]
        if obj["targetType"] == 1:
            score = pass_score([g[2] for g in games], want)
            rate = sum(1 for g in games if g[2] >= score) / len(games)
            print("%2d: pass score %d -> %d, win rate %.3f (target %.3f)" % (n, obj["target"], score, rate, want))
            obj["target"] = score
            write_level(path, data)
            continue
        timed = obj["levelTpye"] == 2
        floor = MIN_SECONDS if timed else MIN_MOVES
        comfort = COMFORT_SECONDS if timed else COMFORT_MOVES
        limit, rate, free = fit_limit(games, run["condition"], floor, want)
        note = ""
        if free is None:
            note, _ = "; the probe's limit is too short: probe again", again.append(n)
        elif free < comfort and (free < floor and rate > want + LOOSE or obj["targetType"] == 2):
            colours = {k: v for k, v in obj["target"].items() if k in COLOURS and obj["targetType"] == 2}
            if colours:
                grow = min(3.0, max(1.15, comfort / float(free)))
                for k, v in colours.items():
                    obj["target"][k] = int(math.ceil(v * grow))
                note = "; short (%d): colour counts x %.2f, probe again" % (free, grow)
                again.append(n)
            elif free < floor:
                note = "; too easy at %d and no colour to collect" % floor
        print("%2d: %s %d -> %d, win rate %.3f (target %.3f)%s"
              % (n, "seconds" if timed else "moves", obj["levelCondition"], limit, rate, want, note))
        obj["levelCondition"] = limit
        write_level(path, data)
    with open(args.again, "w") as f:
        f.write(" ".join(str(n) for n in again) + "\n")
    print("tune_levels: %d level(s) to probe again%s" % (len(again), ": " + " ".join(map(str, again)) if again else ""))


def thresholds(third, second=None):
    """The first at the bar's first mark, the second at its second mark unless given, the third."""
    d = third // 70
    return [BAR_FILLS[0] * d, BAR_FILLS[1] * d if second is None else second, BAR_FILLS[2] * d]


def star_thresholds(wins, level, timed, agree=AGREE):
    """The thresholds (30d, t2, 70d) for the wins, (score, left) each: among those on which the bar and the
    dialog agree on at least `agree` of the wins, the ones whose shares of two- and three-star wins come
    nearest the level's (three stars weigh double); where none agree that often, the most agreeing.
    For each d, every t2 between the bar's first and third marks that splits the wins is tried."""
    share = star_share(level)
    n = float(len(wins))
    wins = sorted(wins)
    scores = [v for v, _ in wins]
    bars = [v - move_bonus(left, timed) for v, left in wins]  # the bar's fill times d
    best = None
    for d in range(max(2, scores[0] // 300), scores[-1] // BAR_FILLS[0] + 2):
        third = BAR_FILLS[2] * d
        lit = [sum(1 for f in BAR_FILLS if b >= f * d) for b in bars]
        three = [v > third for v in scores]
        # Agreement of the wins up to k with t2 above them (one star from t2) and of those after k below.
        below = [0]
        for k in range(len(wins)):
            below.append(below[-1] + (lit[k] == 1 + three[k]))
        above = [0] * (len(wins) + 1)
        for k in range(len(wins) - 1, -1, -1):
            above[k] = above[k + 1] + (lit[k] == 2 + three[k])
        threes = sum(three) / n
        for k in range(len(wins) + 1):
            second = scores[k - 1] if k else BAR_FILLS[0] * d + 10
            if not BAR_FILLS[0] * d < second < third or (k < len(wins) and scores[k] <= second):
                continue
            agreed = (below[k] + above[k]) / n
            twos = (len(wins) - k) / n - threes
            miss = abs(threes - share[2]) + 0.5 * abs(twos - share[1])
            key = (agreed < agree, -agreed if agreed < agree else miss)
            if best is None or key < best[0]:
                best = (key, thresholds(third, second))
    return best[1] if best else thresholds(140)


def stars(args):
    runs, played = bot_runs(args.report, args.bot), played_levels(args.report)
    for n, path in level_files(args.levels):
        if n not in played:
            continue
        run = runs.get(n)
        wins, timed = wins_of(run) if run else ([], False)
        if not wins:
            print("%2d: no win of %s in the report; stars left as they are" % (n, args.bot))
            continue
        data = read_level(path)
        new = star_thresholds(wins, n, timed, min(1.0, args.agree + AGREE_MARGIN))
        for i, s in enumerate(new, 1):
            data["levelMasteryScore%d" % i] = s
        write_level(path, data)
        shares = [sum(1 for v, _ in wins if dialog_stars(v, new) == k) / float(len(wins)) for k in (1, 2, 3)]
        print("%2d: stars %s, shares %s (target %s), bar and dialog agree on %.1f %% of wins"
              % (n, new, "/".join("%.0f" % (100 * v) for v in shares),
                 "/".join("%.0f" % (100 * v) for v in star_share(n)), 100 * agreement(wins, new, timed)))


def check(args):
    """Per band: the levels whose win rate misses the band; then the bar and dialog's agreement. Exit 0;
    the report is the output."""
    runs = bot_runs(args.report, args.bot)
    agree, wins, under = 0.0, 0, []
    for lo, hi, name, low, high in BANDS:
        levels = [n for n in range(lo, hi + 1) if role(n)[0] == name and n in runs]
        if not levels:
            continue
        misses = []
        for n in levels:
            run = runs[n]
            rate, ci = run["win_rate"], run["ci95"]
            if not low <= rate <= high:
                misses.append("%d (%.1f %%, 95 %% %.1f-%.1f%s)" % (
                    n, 100 * rate, 100 * ci[0], 100 * ci[1],
                    "" if ci[1] < low or ci[0] > high else ", within the interval"))
            won, timed = wins_of(run)
            if won:
                share = agreement(won, run["stars"], timed)
                agree += share * len(won)
                wins += len(won)
                if share < args.agree:
                    under.append((n, "%d (%.1f %%)" % (n, 100 * share)))
        print("%s %s (%s): %d level(s), %s" % ("levels %d-%d" % (lo, hi) if lo != hi else "level %d" % lo,
                                              name, band_text(low, high), len(levels),
                                              "misses: " + ", ".join(misses) if misses else "all in the band"))
    if wins:
        print("star bar (when the win dialog opens) and win dialog agree on %.1f %% of %d wins; under %.0f %%: %s"
              % (100 * agree / wins, wins, 100 * args.agree,
                 ", ".join(u for _, u in sorted(under)) if under else "no level"))


def splice_report(report, parts):
    """`report` with each part's runs and errors in place of its own for that part's bot and levels; exits
    with the reason where a part is not a whole run that fits the report."""
    games = lambda r, b: r.get("games_per_bot", {}).get(b, r["games_per_level"])  # noqa: E731
    thinks = {r["bot"]: r["think"] for r in report["levels"]}
    out = dict(report)
    for name, part in parts:
        why = None
        lo, hi = part["level_range"]
        if part.get("interrupted") or part.get("shard") != [1, 1]:
            why = "it is not a whole run (an interrupted run or a shard)"
        elif part["seed"] != report["seed"]:
            why = "its seed is %s, the report's %s" % (part["seed"], report["seed"])
        elif not report["level_range"][0] <= lo <= hi <= report["level_range"][1]:
            why = "its levels %d-%d are not the report's" % (lo, hi)
        elif len(part["bots"]) != 1 or part["bots"][0] not in report["bots"]:
            why = "its bots %s are not one of the report's %s" % (part["bots"], report["bots"])
        else:
            bot = part["bots"][0]
            if games(part, bot) != games(report, bot):
                why = "%s played %d games a level, in the report %d" % (bot, games(part, bot), games(report, bot))
            elif any(r["think"] != thinks.get(bot) for r in part["levels"]):
                why = "%s thought other than the report's %s s a move" % (bot, thinks.get(bot))
        if why:
            sys.exit("tune_levels: %s does not fit the report: %s" % (name, why))
        mine = lambda r: not (r["bot"] == bot and lo <= r["level"] <= hi)  # noqa: E731
        out["levels"] = sorted([r for r in out["levels"] if mine(r)] + part["levels"],
                               key=lambda r: (r["level"], r["bot"]))
        out["errors"] = sorted([e for e in out["errors"] if mine(e)] + part["errors"],
                               key=lambda e: (e["level"], e["bot"]))
    return out


def splice(args):
    parts = []
    for path in [args.report] + args.parts:
        try:
            with open(path) as f:
                parts.append((path, json.load(f)))
        except (OSError, ValueError) as e:
            sys.exit("tune_levels: cannot read the report %s: %s" % (path, e))
    with open(args.out, "w", newline="\n") as f:
        json.dump(splice_report(parts[0][1], parts[1:]), f)
    print("tune_levels: %s spliced into %s as %s" % (" ".join(args.parts), args.report, args.out))


def campaign(args):
    for row in write_campaign_table(args.report):
        print(row)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    levels = os.path.join(ROOT, "assets", "Level")
    p = sub.add_parser("probe", help="an asset root with raised limits and pass scores out of reach")
    p.add_argument("--out", required=True)
    p.add_argument("--scale", type=float, default=1.6)
    p.add_argument("--levels", default=levels)
    for name, text in (("fit", "limits, pass scores and goal counts from a probe report"),
                       ("stars", "star thresholds from the wins of a report"),
                       ("check", "the win rates of a report against the designed curve")):
        p = sub.add_parser(name, help=text)
        p.add_argument("--report", required=True)
        p.add_argument("--bot", default=STAND_IN)
        p.add_argument("--levels", default=levels)
        if name != "fit":
            p.add_argument("--agree", type=float, default=AGREE,
                           help="the share of wins on which the star bar and the win dialog must agree")
        if name == "fit":
            p.add_argument("--again", default=os.devnull, help="a file for the levels to probe again")
    p = sub.add_parser("splice", help="a report with some of its levels' runs replaced by whole runs of those")
    p.add_argument("--report", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("parts", nargs="+")
    p = sub.add_parser("campaign", help="CAMPAIGN.md from the level files as they are")
    p.add_argument("--report", default=os.path.join(ROOT, "docs", "sim-report.json"))
    args = parser.parse_args()
    {"probe": probe, "fit": fit, "stars": stars, "check": check, "splice": splice, "campaign": campaign}[args.command](args)
    # The table shows the shipped levels; keep it in step with every change to them.
    if args.command in ("fit", "stars") and os.path.samefile(args.levels, levels):
        write_campaign_table()


if __name__ == "__main__":
    main()

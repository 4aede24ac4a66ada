#!/usr/bin/env bash
# Re-tunes the 55 levels to the designed curve (tools/levels/CAMPAIGN.md) with the simulator's human
# stand-in, then checks them on a fresh seed and writes docs/sim-report.json, docs/sim-chart.png and
# CAMPAIGN.md. The steps are tools/levels/tune_levels.py's (see its help); this runs them in order:
#   1. probe and fit, up to --rounds times: limits, pass scores and goal counts
#   2. a run of the tuned levels: star thresholds from its wins
#   3. the check: --check-games games per level on a fresh seed for the stand-in and the bracket's lower
#      end, --upper-games for its upper end (the last bot of --bracket; lookahead:1 costs about half a
#      second of CPU a game), merged into docs/sim-report.json and drawn as docs/sim-chart.png. The
#      bracket bots think --think seconds a move, the stand-in's own pace, so the timed levels compare
#      like with like (a machine's 0 s would win them all).
# It does not regenerate the boards (python3 tools/levels/gen_levels.py --force does; tune after it).
# With --levels A-B (or N) only those levels are tuned and checked, and the check's runs take the place
# of theirs in docs/sim-report.json (tune_levels.py splice): the check must then play the report's seed,
# which the default --seed gives.
# Usage: tools/levels/tune.sh [--games N] [--check-games N] [--upper-games N] [--rounds R] [--seed S]
#          [--jobs J] [--bot B] [--bracket "LOW HIGH"] [--think S] [--agree A] [--levels A-B]
#   (defaults 400, 1000, 100, 3, 1 (with --levels the report's seed less 1000), all cores, human,
#   "valid lookahead:1", 1.5, 0.95, all; BUILD_DIR as for scripts/setup.sh);
#   tools/levels/tune.sh --check-only: step 3 alone, levels unchanged
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
bin=$BUILD_DIR/vantrel
games=400 check_games=1000 upper_games=100 rounds=3 seed='' jobs=$(nproc) check_only='' range=''
# The check's seed is this far from the tuning's, past every seed the tuning steps use.
check_offset=1000
bot=human bracket="valid lookahead:1" think=1.5 agree=0.95
usage() { sed -n '2,21s/^# \{0,1\}//p' "$0" >&2; exit "${1:-2}"; }
while [ $# -gt 0 ]; do
    case "$1" in
        --check-only) rounds=0 check_only=1 && shift && continue ;;
        -h | --help) usage 0 ;;
    esac
    [ $# -ge 2 ] || usage
    case "$1" in
        --games) games=$2 ;;
        --check-games) check_games=$2 ;;
        --upper-games) upper_games=$2 ;;
        --rounds) rounds=$2 ;;
        --seed) seed=$2 ;;
        --jobs) jobs=$2 ;;
        --bot) bot=$2 ;;
        --bracket) bracket=$2 ;;
        --think) think=$2 ;;
        --agree) agree=$2 ;;
        --levels) range=$2 ;;
        *) usage ;;
    esac
    shift 2
done
if [ ! -x "$bin" ]; then
    echo "tune: $bin is missing; run scripts/setup.sh first" >&2
    exit 1
fi
export PYTHONDONTWRITEBYTECODE=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
levels=$(ls assets/Level/*.json | wc -l)
first=1 last=$levels
if [ -n "$range" ]; then
    first=${range%-*} last=${range#*-}
    [ -n "$seed" ] ||
        seed=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["seed"] - int(sys.argv[2]))' docs/sim-report.json "$check_offset")
fi
seed=${seed:-1}

# sim TITLE ARGS...: one simulator run, its per-level lines drawn as a progress bar (its other output
# goes to the log, shown if it fails).
sim() {
    local title=$1
    shift
    local done=0 width=40 line bar
    local levels=$((last - first + 1))
    printf '\r%-28s [%*s]   0/%d' "$title" "$width" "" "$levels" >&2
    if ! "$bin" sim --levels "$first-$last" --jobs "$jobs" "$@" 2>&1 >/dev/null | while IFS= read -r line; do
        echo "$line" >>"$work/sim.log"
        case "$line" in
            "sim: level "*)
                done=$((done + 1))
                bar=$(printf '%*s' $((done * width / levels)) "" | tr ' ' '#')
                printf '\r%-28s [%-*s] %3d/%d' "$title" "$width" "$bar" "$done" "$levels" >&2
                ;;
        esac
    done; then
        echo >&2
        cat "$work/sim.log" >&2
        echo "tune: the simulator failed ($title)" >&2
        exit 1
    fi
    echo >&2
}
tune() { python3 tools/levels/tune_levels.py "$@" >>"$work/tune.log" || { cat "$work/tune.log" >&2; exit 1; }; }

for round in $(seq 1 "$rounds"); do
    rm -rf "$work/probe"
    tune probe --out "$work/probe"
    sim "probe $round/$rounds ($bot)" --assets "$work/probe" --bot "$bot" --games "$games" \
        --seed "$((seed + round))" --out "$work/probe.json"
    tune fit --report "$work/probe.json" --bot "$bot" --again "$work/again"
    [ -n "$(tr -d ' \n' <"$work/again")" ] || break
    echo "tune: to probe again: $(cat "$work/again")" >&2
done
if [ -z "$check_only" ]; then
    sim "tuned levels ($bot)" --bot "$bot" --games "$games" --seed "$((seed + 100))" --out "$work/final.json"
    tune stars --report "$work/final.json" --bot "$bot" --agree "$agree"
fi

# The check, on a seed no step above used.
check_seed=$((seed + check_offset))
reports=()
sim "check ($bot)" --bot "$bot" --games "$check_games" --seed "$check_seed" --out "$work/check.json"
reports+=("$work/check.json")
read -r -a ends <<<"$bracket"
for b in "${ends[@]}"; do
    n=$check_games
    [ "$b" != "${ends[-1]}" ] || [ "${#ends[@]}" -lt 2 ] || n=$upper_games
    sim "check ($b, ${think} s)" --bot "$b" --think "$think" --games "$n" --seed "$check_seed" \
        --out "$work/check-${b//:/-}.json"
    reports+=("$work/check-${b//:/-}.json")
done
if [ -n "$range" ]; then
    tune splice --report docs/sim-report.json --out "$work/spliced.json" "${reports[@]}"
    reports=("$work/spliced.json")
fi
"$bin" sim merge "${reports[@]}" --out docs/sim-report.json --chart docs/sim-chart.png >>"$work/sim.log" 2>&1 ||
    { cat "$work/sim.log" >&2; exit 1; }
python3 tools/levels/tune_levels.py campaign --report docs/sim-report.json >/dev/null
[ ! -f "$work/tune.log" ] || grep -v '^tune_levels:' "$work/tune.log" | sed 's/^/tune: /' >&2 || true
python3 tools/levels/tune_levels.py check --report docs/sim-report.json --bot "$bot" --agree "$agree"
python3 tools/levels/check_levels.py >/dev/null
echo "tune: assets/Level, docs/sim-report.json, docs/sim-chart.png and tools/levels/CAMPAIGN.md written"

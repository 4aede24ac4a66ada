#!/usr/bin/env bash
# Plays every level with a few seeds in two builds of the game and compares their traces byte for byte:
# proof that a change (a speed-up, say) left the rules as they were. Each run is a long scripted
# sequence of swaps of neighbouring cells, chosen at random from the seed (most do not match and swap
# back; the others reach cascades, specials and the level's end), each followed by the board settling.
# Then the greedy bot plays the same levels (--games per level) in both builds and their simulator
# reports, which hold each game's outcome, score, moves left and frames, are compared byte for byte.
#   scripts/trace-sweep.sh OLD_BIN NEW_BIN [--levels A-B] [--seeds N] [--swaps N] [--games N] [--jobs J]
#                          [--keep DIR]
# Exits 0 when all agree, 1 naming the first level and seed whose traces differ (or whose run failed in
# one build and not the other) or the first level whose games differ, 2 on a bad command line.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/trace-sweep.sh OLD_BIN NEW_BIN [--levels A-B] [--seeds N] [--swaps N] [--games N] [--jobs J] [--keep DIR]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
old=$1 new=$2
shift 2
levels=1-55 seeds=4 swaps=150 games=4 jobs=6 keep=
while [ $# -gt 0 ]; do
    case $1 in
    --levels) levels=${2:?}; shift 2 ;;
    --seeds) seeds=${2:?}; shift 2 ;;
    --swaps) swaps=${2:?}; shift 2 ;;
    --games) games=${2:?}; shift 2 ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    --keep) keep=${2:?}; shift 2 ;;
    *) usage ;;
    esac
done
for b in "$old" "$new"; do
    [ -x "$b" ] || { echo "trace-sweep: $b is not an executable" >&2; exit 2; }
done
[[ $levels =~ ^[0-9]+-[0-9]+$ && $seeds =~ ^[1-9][0-9]*$ && $swaps =~ ^[1-9][0-9]*$ && $games =~ ^[0-9]+$ && $jobs =~ ^[1-9][0-9]*$ ]] || usage

work=${keep:-$(mktemp -d)}
mkdir -p "$work"
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT

# One script per level and seed: the level's board size from its file, then the swaps.
python3 - "$work" "${levels%-*}" "${levels#*-}" "$seeds" "$swaps" <<'EOF'
import json
import random
import sys

work, first, last, seeds, swaps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
for level in range(first, last + 1):
    with open(f"assets/Level/{level}.json") as f:
        size = json.load(f)["board"]["visibleSize"]
    rows, cols = size["height"], size["width"]
    for seed in range(1, seeds + 1):
        rng = random.Random(level * 1000 + seed)
        lines = ["wait-idle"]
        for _ in range(swaps):
            r, c = rng.randrange(rows), rng.randrange(cols)
            if rng.random() < 0.5 and c + 1 < cols:
                lines.append(f"swap {r} {c} {r} {c + 1}")
            elif r + 1 < rows:
                lines.append(f"swap {r} {c} {r + 1} {c}")
            else:
                continue
            lines.append("wait-idle")
        with open(f"{work}/{level}-{seed}.txt", "w") as f:
            f.write("\n".join(lines) + "\n")
EOF

# One run: both builds, each trace and exit status kept.
run() {
    local bin=$1 tag=$2 level=$3 seed=$4
    local status=0
    "$bin" --headless --level "$level" --seed "$seed" --script "$work/$level-$seed.txt" \
        --trace "$work/$level-$seed.$tag.trace" >/dev/null 2>"$work/$level-$seed.$tag.err" || status=$?
    echo "$status" >"$work/$level-$seed.$tag.status"
}
export -f run
export work
for level in $(seq "${levels%-*}" "${levels#*-}"); do
    for seed in $(seq 1 "$seeds"); do
        echo "$old old $level $seed"
        echo "$new new $level $seed"
    done
done | xargs -P "$jobs" -L 1 bash -c 'run "$@"' _

for level in $(seq "${levels%-*}" "${levels#*-}"); do
    for seed in $(seq 1 "$seeds"); do
        base=$work/$level-$seed
        if ! cmp -s "$base.old.status" "$base.new.status" || ! cmp -s "$base.old.trace" "$base.new.trace"; then
            echo "trace-sweep: level $level seed $seed: the traces differ (exit $(cat "$base.old.status") vs $(cat "$base.new.status"))"
            cmp "$base.old.trace" "$base.new.trace" 2>&1 || true
            exit 1
        fi
    done
done
runs=$(find "$work" -name '*.new.trace' | wc -l)
echo "trace-sweep: $runs runs (levels $levels, $seeds seeds, $swaps swaps each): traces identical"

[ "$games" -gt 0 ] || exit 0
for tag in old new; do
    bin=$old
    [ $tag = new ] && bin=$new
    "$bin" sim --levels "$levels" --games "$games" --bot greedy --jobs "$jobs" --out "$work/sim.$tag.json" \
        2>"$work/sim.$tag.err" || { echo "trace-sweep: the $tag build's sim failed:"; cat "$work/sim.$tag.err"; exit 1; }
done
if ! cmp -s "$work/sim.old.json" "$work/sim.new.json"; then
    python3 - "$work/sim.old.json" "$work/sim.new.json" <<'EOF'
import json
import sys

old, new = (json.load(open(f))["levels"] for f in sys.argv[1:3])
for a, b in zip(old, new):
    if a != b:
        print(f"trace-sweep: level {a['level']}: the greedy bot's games differ")
        break
else:
    print("trace-sweep: the simulator reports differ")
EOF
    exit 1
fi
echo "trace-sweep: greedy bot, $games games per level: simulator reports identical"

#!/usr/bin/env bash
# One headless screenshot of every screen as a player meets it, composited into a contact sheet.
# Usage: scripts/screens.sh [OUT.png]   (default docs/screens.png; the full-size shots stay in $SHOTS_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
scripts/setup.sh >/dev/null  # builds what changed; quick when nothing did
out=${1:-docs/screens.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots=${SHOTS_DIR:-$work/shots}
mkdir -p "$shots"

# An asset root that is the shipped one except for two levels, so that a win and a loss take one swap.
assets=$work/assets
mkdir -p "$assets/Level"
for f in assets/*; do [ "$(basename "$f")" = Level ] || ln -s "$PWD/$f" "$assets/"; done
ln -s "$PWD"/assets/Level/* "$assets/Level/"
rm "$assets/Level/4.json" "$assets/Level/5.json"
cp scripts/screens/levels/win.json "$assets/Level/4.json"
cp scripts/screens/levels/lose.json "$assets/Level/5.json"

# name | caption | seed | frame | options. Every run starts from scripts/screens/settings.json (levels 1-2
# passed, a few boosters); the seeds of the level shots give boards that settle soon after the goal intro.
screens=(
    "01_start|Start screen|1|30|"
    "02_map|Level map|1|60|--script scripts/screens/map.txt"
    "03_start_dialog|Start dialog|1|70|--script scripts/screens/start_dialog.txt"
    "04_goal_intro|Goal intro|2|45|--level 7"
    "05_hud_score|Score goal|3|240|--level 1"
    "06_hud_collect|Collection goal|2|240|--level 7"
    "07_hud_tiles|Tile goal|5|240|--level 19"
    "08_booster|Bomb selected|3|144|--level 1 --script scripts/screens/booster.txt"
    "09_pause|Pause dialog|3|190|--level 1 --script scripts/screens/pause.txt"
    "10_win|Level won|1|760|--level 4 --script scripts/screens/one_swap.txt"
    "11_lose|Out of moves|1|420|--level 5 --script scripts/screens/one_swap.txt"
    "12_exit|Exit dialog|1|70|--script scripts/screens/exit.txt"
)
pids=()
list=()
for s in "${screens[@]}"; do
    IFS='|' read -r name caption seed frame opts <<<"$s"
    data=$work/data/$name
    mkdir -p "$data"
    cp scripts/screens/settings.json "$data/settings.json"
    # shellcheck disable=SC2086 # opts is a list of words
    "$BUILD_DIR/vantrel" --headless --assets "$assets" --data-dir "$data" --seed "$seed" $opts \
        --frames $((frame + 1)) --screenshot "$shots/$name.png" --at "$frame" >"$work/$name.log" 2>&1 &
    pids+=($!)
    list+=("$shots/$name.png=$caption")
done
failed=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "screens: ${screens[$i]%%|*} failed:" >&2
        cat "$work/${screens[$i]%%|*}.log" >&2
        failed=1
    fi
done
[ "$failed" = 0 ] || exit 1
python3 scripts/screens/contact_sheet.py "$out" "${list[@]}"
echo "screens: $out (${#screens[@]} screens)"

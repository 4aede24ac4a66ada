#!/usr/bin/env bash
# Every generated file that is committed (art, fonts, music, scene files, levels, the campaign table, the
# simulator's chart of the committed report and the contact sheet) must be what its generator writes
# today, and the generators must write the same twice. Runs them in a scratch copy of the tree (this tree is left as it is), fails with the list of
# files that differ, then runs the Python checks and their tests.
# Usage: scripts/check-generated.sh   (after scripts/setup.sh; BUILD_DIR as there)
#
# The levels' limits, pass scores, goal counts and stars come from simulator runs of tools/levels/tune.sh
# (minutes of games per level): they are not re-tuned here. gen_levels.py --check holds everything else
# in the level files to the generator, and check_levels.py holds the tuned values to the game's rules.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export PYTHONDONTWRITEBYTECODE=1

# scripts/setup.sh installs what the generators need (python3, sox and its formats for the music, the
# DejaVu fonts and stb for the fonts) and builds the game that draws the contact sheet.
for tool in python3 sox g++; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-generated: $tool is missing; run scripts/setup.sh first" >&2
        exit 1
    fi
done
if [ ! -x "$BUILD_DIR/vantrel" ]; then
    echo "check-generated: $BUILD_DIR/vantrel is missing; run scripts/setup.sh first" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/tree
mkdir -p "$copy"
# The tracked files as they are in this tree (uncommitted edits included), and new files not ignored.
git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$copy"
g() { git -C "$copy" -c user.name=check -c user.email=check@localhost "$@"; }
g init -q
g add -A
g commit -qm "as found"

# Each generator in the order their inputs need: art before the scene files (which take node sizes from
# the images), then whatever other generator the tools hold.
generators() {
    local g
    for g in tools/art/gen_*.py tools/fonts/gen_*.sh tools/audio/gen_*.py tools/ui/gen_*.py; do
        [ -e "$copy/$g" ] && echo "$g"
    done
    (cd "$copy" && ls tools/*/gen_*.py tools/*/gen_*.sh 2>/dev/null) |
        grep -v -e '^tools/art/' -e '^tools/fonts/' -e '^tools/audio/' -e '^tools/ui/' -e '^tools/levels/' || true
}

regenerate() {
    local g start
    for g in $(generators); do
        start=$SECONDS
        case "$g" in
            *.py) (cd "$copy" && python3 "$g") >"$work/gen.log" 2>&1 ;;
            *.sh) (cd "$copy" && bash "$g") >"$work/gen.log" 2>&1 ;;
        esac || {
            echo "check-generated: $g failed:" >&2
            cat "$work/gen.log" >&2
            exit 1
        }
        echo "check-generated: $g ($((SECONDS - start)) s)"
    done
    if ! (cd "$copy" && python3 tools/levels/gen_levels.py --check) >"$work/gen.log" 2>&1; then
        echo "check-generated: the level files are not what tools/levels/gen_levels.py writes:" >&2
        cat "$work/gen.log" >&2
        exit 1
    fi
    (cd "$copy" && python3 tools/levels/tune_levels.py campaign) >/dev/null
    # The chart, as the committed report draws it.
    if ! "$BUILD_DIR/vantrel" sim merge "$copy/docs/sim-report.json" --out "$work/report.json" \
        --chart "$copy/docs/sim-chart.png" --assets "$copy/assets" >"$work/gen.log" 2>&1; then
        echo "check-generated: docs/sim-chart.png could not be drawn from docs/sim-report.json:" >&2
        cat "$work/gen.log" >&2
        exit 1
    fi
    echo "check-generated: docs/sim-chart.png"
    # The contact sheet, drawn by the built game from this tree's assets.
    scripts/screens.sh "$copy/docs/screens.png" >"$work/gen.log" 2>&1 || {
        cat "$work/gen.log" >&2
        exit 1
    }
    echo "check-generated: docs/screens.png"
}

# differs MESSAGE: fails, listing the files that the last regeneration changed.
differs() {
    g add -A
    if ! g diff --cached --quiet; then
        echo "check-generated: $1:" >&2
        g diff --cached --stat=200 >&2
        exit 1
    fi
}

regenerate
differs "committed files differ from what their generators write (run them and commit the result)"
regenerate
differs "the generators wrote different files on a second run (they must be deterministic)"

echo "check-generated: Python checks"
python3 tools/ui/check_scenes.py
python3 tools/levels/check_levels.py
for dir in tools/*/; do
    if compgen -G "$dir/test_*.py" >/dev/null; then
        python3 -m unittest discover -s "$dir" -p 'test_*.py'
    fi
done
echo "check-generated: all generated files match their generators"

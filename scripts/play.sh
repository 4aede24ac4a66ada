#!/usr/bin/env bash
# Plays the game: a window where there is a display, otherwise a headless demo (start screen, map, level 1)
# with a screenshot. Builds only the game's binary (scripts/test.sh builds the rest).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --game-only
BUILD_DIR=${BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    # A display that is no real one (a stale DISPLAY over ssh) ends the window at once with status 1 and
    # a line suggesting --headless: the demo below is then what can be shown.
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    # The game's stderr is shown as it comes and kept; a pipeline, so tee has finished when it ends.
    set +e
    { "$BUILD_DIR/vantrel" --assets assets "$@" 2>&1 1>&3 3>&- | tee -i "$log" >&2; } 3>&1
    status=$?  # the game's, under pipefail
    set -e
    if [ "$status" != 1 ] || ! grep -q -- '--headless' "$log"; then
        exit "$status"
    fi
    echo "play: no window could open; the headless demo instead"
fi
out=${SCREENSHOT:-vantrel-level1.png}
"$BUILD_DIR/vantrel" --headless --assets assets --seed 1 --script scripts/demo-level1.txt \
    --screenshot "$out" "$@"
echo "No display: went from the start screen to level 1 and played it headless (scripts/demo-level1.txt); screenshot of the last frame in $out"

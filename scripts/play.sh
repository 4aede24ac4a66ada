#!/usr/bin/env bash
# Plays the game: a window where there is a display, otherwise a headless demo (start screen, map, level 1)
# with a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$BUILD_DIR/vantrel" --assets assets "$@"
fi
out=${SCREENSHOT:-vantrel-level1.png}
"$BUILD_DIR/vantrel" --headless --assets assets --seed 1 --script scripts/demo-level1.txt \
    --screenshot "$out" "$@"
echo "No display: went from the start screen to level 1 and played it headless (scripts/demo-level1.txt); screenshot of the last frame in $out"

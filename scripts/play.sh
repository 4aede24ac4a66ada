#!/usr/bin/env bash
# Plays the game: a window where there is a display, otherwise a headless demo of level 1 with a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$BUILD_DIR/vantrel" --assets assets "$@"
fi
out=${SCREENSHOT:-vantrel-level1.png}
"$BUILD_DIR/vantrel" --headless --assets assets --level 1 --seed 1 --script scripts/demo-level1.txt \
    --screenshot "$out" "$@"
echo "No display: played level 1 headless (scripts/demo-level1.txt); screenshot of the last frame in $out"

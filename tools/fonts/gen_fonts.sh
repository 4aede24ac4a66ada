#!/usr/bin/env bash
# Builds the font generator and writes the game's bitmap fonts into assets/fonts/.
set -euo pipefail
cd "$(dirname "$0")/../.."

DEJAVU=/usr/share/fonts/truetype/dejavu
if [ ! -f "$DEJAVU/DejaVuSans-Bold.ttf" ]; then
    echo "gen_fonts: $DEJAVU/DejaVuSans-Bold.ttf is missing (apt-get install fonts-dejavu-core)" >&2
    exit 1
fi
BOLD="$DEJAVU/DejaVuSans-Bold.ttf"
CONDENSED="$DEJAVU/DejaVuSansCondensed-Bold.ttf"

BIN=$(mktemp -d)
trap 'rm -rf "$BIN"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -o "$BIN/fontgen" tools/fonts/fontgen.cpp -lm

OUT=assets/fonts
rm -f "$OUT"/*.fnt "$OUT"/*.png
gen() { "$BIN/fontgen" "$@"; }

# The HUD's moves, seconds and score: large, bold, gold over the board's violet.
gen ttf="$BOLD" face="DejaVu Sans Bold" size=46 out="$OUT/hud_digits" \
    fill=FFF6B0,FFA316 outline=3,4A1C08 shadow=0,3,1A0A2C99 page=512x256
# Scores and goal counts on dialogs and the level map.
gen ttf="$BOLD" face="DejaVu Sans Bold" size=30 out="$OUT/score_and_element" \
    fill=FFFFFF,FFD55A outline=2,4A1C08 shadow=0,2,1A0A2C88 page=512x256
# Level numbers on the level map's rows.
gen ttf="$BOLD" face="DejaVu Sans Bold" size=36 out="$OUT/levels_num_font" \
    fill=FFE9C8,FF7A3C outline=3,4A1406 shadow=0,2,1A0A2C88 page=512x256
# Captions and dialog texts: plain white with a thin dark rim, readable on panels and on the board.
gen ttf="$CONDENSED" face="DejaVu Sans Condensed Bold" size=28 out="$OUT/default_text" \
    fill=FFFFFF outline=2,3A1A30 shadow=0,1,1A0A2C66 page=512x256
# Dialog headings.
gen ttf="$BOLD" face="DejaVu Sans Bold" size=50 out="$OUT/title_font" \
    fill=FFFBE0,FFB02E outline=4,5A1E04 shadow=0,4,1A0A2CAA page=512x256
# The game's name on the start screen: only its letters, large.
gen ttf="$BOLD" face="DejaVu Sans Bold" size=96 out="$OUT/logo_font" chars=Vantrel \
    fill=FFFBE0,FFB02E outline=6,5A1E04 shadow=0,6,1A0A2CAA tracking=2 page=512x256
ls -l "$OUT"

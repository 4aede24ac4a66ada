#!/usr/bin/env bash
# scripts/play.sh with a stand-in binary: a window run that exits 1 suggesting --headless (no real
# display) falls back to the headless demo; any other end of the window run is play.sh's own status.
# Usage: play_test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-play-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/build"
cp "$source/scripts/play.sh" "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/setup.sh"  # the build is not what is tested
cat >"$work/build/vantrel" <<'STUB'
#!/bin/sh
case " $* " in
*" --headless "*) echo "headless $*" >>"$(dirname "$0")/calls"; exit 0 ;;
esac
echo "window $*" >>"$(dirname "$0")/calls"
[ "$WINDOW" = nodisplay ] && { echo "vantrel: DISPLAY $DISPLAY is no real display; try --headless" >&2; exit 1; }
[ "$WINDOW" = failed ] && { echo "vantrel: the game could not start" >&2; exit 1; }
exit 0
STUB
chmod +x "$work/scripts/setup.sh" "$work/build/vantrel"
fail() { echo "play_test: $*" >&2; exit 1; }

# window | expected status | expected calls, in order
while IFS='|' read -r window status calls; do
    rm -f "$work/build/calls"
    got=0
    (cd "$work" && BUILD_DIR=build DISPLAY=:9 WINDOW=$window SCREENSHOT="$work/shot.png" scripts/play.sh --seed 3) \
        >"$work/out" 2>&1 || got=$?
    [ "$got" = "$status" ] || fail "$window: status $got, not $status: $(cat "$work/out")"
    [ "$(cut -d' ' -f1 "$work/build/calls" | tr '\n' ' ')" = "$calls" ] || fail "$window: ran $(cat "$work/build/calls")"
done <<'CASES'
ok|0|window 
nodisplay|0|window headless 
failed|1|window 
CASES
grep -q -- "--seed 3" "$work/build/calls" || fail "the player's options did not reach the game"
echo "play_test: window, fallback to the headless demo, and a failed window run as expected"

#!/usr/bin/env bash
# scripts/trace-sweep.sh against the built game and a stand-in that runs it but changes one thing: a line
# more in the trace of one level and seed, or one game's score in the simulator's report. The sweep must
# pass two equal builds and name the first level (and seed) where they differ.
# Usage: trace_sweep_test.sh SOURCE_DIR GAME_BINARY
set -euo pipefail
source=$(realpath "$1")
game=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-sweep-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "trace_sweep_test: $*" >&2; exit 1; }

# CHANGE=trace: level 2, seed 1 traces one line more; CHANGE=sim: the report's first score is 1 higher.
cat >"$work/changed" <<STUB
#!/usr/bin/env bash
set -e
"$game" "\$@"
args=" \$* "
if [ "\$CHANGE" = trace ] && [[ \$args == *" --level 2 "* && \$args == *" --seed 1 "* ]]; then
    trace=\${args##* --trace }
    echo '{"frame":0,"log":"changed"}' >>"\${trace%% *}"
fi
if [ "\$CHANGE" = sim ] && [ "\$1" = sim ]; then
    out=\${args##* --out }
    out=\${out%% *}
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); d["levels"][-1]["results"][0][2]+=1; json.dump(d,open(sys.argv[1],"w"))' "\$out"
fi
STUB
chmod +x "$work/changed"

sweep() { "$source/scripts/trace-sweep.sh" "$game" "$work/changed" --levels 1-2 --seeds 2 --swaps 20 --games 1 --jobs 2; }

out=$(CHANGE=none sweep) || fail "equal builds differ: $out"
grep -q "traces identical" <<<"$out" || fail "no verdict on the traces: $out"
grep -q "reports identical" <<<"$out" || fail "no verdict on the games: $out"

status=0
out=$(CHANGE=trace sweep) || status=$?
[ "$status" = 1 ] || fail "a changed trace: exit $status, not 1: $out"
grep -q "level 2 seed 1: the traces differ" <<<"$out" || fail "a changed trace not named: $out"

status=0
out=$(CHANGE=sim sweep) || status=$?
[ "$status" = 1 ] || fail "a changed game: exit $status, not 1: $out"
grep -q "level 2: the greedy bot's games differ" <<<"$out" || fail "a changed game not named: $out"

status=0
"$source/scripts/trace-sweep.sh" "$game" >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "one binary: exit $status, not 2"
echo "trace_sweep_test: ok"

#!/usr/bin/env bash
# The same script and seed give the same trace, byte for byte, from the native headless binary and from
# the WebAssembly one under node: the level-1 demo from the start screen, levels 5, 19, 30, 44 (timed)
# and 55 started at once, each with 80 swaps drawn over its board, and a won level's end bonus (its
# random draws are seeded from the clock) with a seed past 2^31.
# Usage: wasm_trace_test.sh NATIVE_VANTREL WASM_VANTREL_JS SOURCE_DIR
set -euo pipefail
native=$1
wasm=$2
source=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-wasm-trace-XXXXXX")
trap 'rm -rf "$work"' EXIT

# 80 swaps of neighbouring cells within the level's visible board, the same ones on every run: most do
# not match and swap back, the others cascade; a wait for a still board follows each.
swaps() {
    python3 - "$source/assets/Level/$1.json" "$1" <<'PY'
import json, sys
size = json.load(open(sys.argv[1]))["board"]["visibleSize"]
rows, cols = size["height"], size["width"]
state = int(sys.argv[2]) * 2654435761 % 2**32 or 1
def draw(n):
    global state
    state = (state * 1103515245 + 12345) % 2**31
    return (state >> 8) % n
print("wait-idle")
for _ in range(80):
    r, c = draw(rows), draw(cols)
    if draw(2) and c + 1 < cols or r + 1 >= rows:
        r2, c2 = r, (c + 1 if c + 1 < cols else c - 1)
    else:
        r2, c2 = r + 1, c
    print(f"at 10 swap {r} {c} {r2} {c2}\nwait-idle")
PY
}

# The shipped assets with level 3 replaced by one that a single swap wins with moves left.
mkdir -p "$work/won/Level"
for f in "$source/assets"/*; do [ "$(basename "$f")" = Level ] || ln -s "$f" "$work/won/"; done
ln -s "$source/assets/Level"/* "$work/won/Level/"
rm "$work/won/Level/3.json"
cp "$source/tests/fixtures/levels/flow_win.json" "$work/won/Level/3.json"

# name | asset root | options; the script is $work/NAME.txt
cases=("demo $source/assets --seed 7")
for level in 5 19 30 44 55; do
    swaps "$level" >"$work/level$level.txt"
    cases+=("level$level $source/assets --seed $level --level $level")
done
cases+=("bonus $work/won --seed 3000000000 --level 3")
cp "$source/scripts/demo-level1.txt" "$work/demo.txt"
cp "$source/tests/fixtures/scripts/flow_win.txt" "$work/bonus.txt"

failed=0
for c in "${cases[@]}"; do
    read -r name assets args <<<"$c"
    # shellcheck disable=SC2086  # args is a list of words
    for side in native wasm; do
        if [ "$side" = native ]; then run=("$native"); else run=(node --no-experimental-fetch "$wasm"); fi
        status=0
        "${run[@]}" --headless --assets "$assets" $args --script "$work/$name.txt" \
            --trace "$work/$name.$side.jsonl" >"$work/$name.$side.out" 2>&1 || status=$?
        echo "$status" >"$work/$name.$side.status"
    done
    lines=$(wc -l <"$work/$name.native.jsonl")
    if ! cmp -s "$work/$name.native.status" "$work/$name.wasm.status"; then
        echo "wasm_trace_test: $name: exit status $(cat "$work/$name.native.status") natively," \
            "$(cat "$work/$name.wasm.status") under wasm" >&2
        cat "$work/$name.wasm.out" >&2
        failed=1
    elif [ "$(cat "$work/$name.native.status")" != 0 ] || [ "$lines" -lt 20 ]; then
        echo "wasm_trace_test: $name: the native run did not play (status $(cat "$work/$name.native.status")," \
            "$lines trace lines)" >&2
        cat "$work/$name.native.out" >&2
        failed=1
    elif ! cmp "$work/$name.native.jsonl" "$work/$name.wasm.jsonl" >&2; then
        echo "wasm_trace_test: $name: the traces differ; first differing lines:" >&2
        diff "$work/$name.native.jsonl" "$work/$name.wasm.jsonl" | head -6 >&2
        failed=1
    else
        echo "wasm_trace_test: $name: $lines trace lines, the same on both"
    fi
done
exit "$failed"

#!/usr/bin/env bash
# scripts/sim-cluster.sh run bare, as the README writes it, with a stand-in binary: every shard and the
# merge get exactly the words the script means, and no empty one. Skipped where GNU parallel is missing.
# Usage: cluster_test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
command -v parallel >/dev/null || { echo "cluster_test: skipped: GNU parallel is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-cluster-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/vantrel" <<'STUB'
#!/bin/sh
for a in "$@"; do [ -n "$a" ] || { echo "vantrel: an empty word" >&2; exit 2; }; done
echo "$*" >>"$(dirname "$0")/calls"
if [ "$2" = merge ]; then
    while [ $# -gt 0 ]; do [ "$1" = --out ] && echo '{}' >"$2"; shift; done
else
    echo '{}'
fi
STUB
chmod +x "$work/vantrel"
(cd "$work" && "$source/scripts/sim-cluster.sh" --shards 3 --bin "$work/vantrel" --out "$work/all.json") \
    >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
[ "$(grep -c -- '--shard' "$work/calls")" = 3 ] || { cat "$work/calls" >&2; exit 1; }
grep -q '^sim merge .* --out '"$work/all.json"'$' "$work/calls" || { cat "$work/calls" >&2; exit 1; }
echo "cluster_test: three shards and a merge, no empty word"

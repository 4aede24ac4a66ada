#!/usr/bin/env bash
# scripts/sim-cluster.sh run bare, as the README writes it, with a stand-in binary: every shard and the
# merge get exactly the words the script means, and no empty one, and a relative --out is the caller's
# folder, not the repository's. scripts/sim-slurm.sh --dry-run started without --work leaves nothing in
# the caller's folder or the repository. Skipped where GNU parallel is missing.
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
(cd "$work" && "$source/scripts/sim-cluster.sh" --shards 3 --bin ./vantrel --out all.json) \
    >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
[ "$(grep -c -- '--shard' "$work/calls")" = 3 ] || { cat "$work/calls" >&2; exit 1; }
grep -q '^sim merge .* --out '"$work/all.json"'$' "$work/calls" || { cat "$work/calls" >&2; exit 1; }
[ -f "$work/all.json" ] || { echo "cluster_test: all.json is not in the caller's folder" >&2; exit 1; }
echo "cluster_test: three shards and a merge, no empty word"

slurm_folders() { find "$source" -maxdepth 1 -name 'sim-slurm-*' | sort; }
before=$(slurm_folders)
mkdir -p "$work/caller" "$work/tmp"
(cd "$work/caller" && TMPDIR="$work/tmp" "$source/scripts/sim-slurm.sh" --dry-run --shards 2 \
    --bin "$work/vantrel" -- --levels 1-1 --games 2) >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
[ -z "$(ls -A "$work/caller")" ] || { echo "cluster_test: sim-slurm --dry-run left files in the caller's folder" >&2; exit 1; }
[ "$(slurm_folders)" = "$before" ] ||
    { echo "cluster_test: sim-slurm --dry-run left a folder in the repository" >&2; exit 1; }
grep -q "^sbatch --parsable $work/tmp/sim-slurm-[^/]*/shards.sh\$" "$work/out" || { cat "$work/out" >&2; exit 1; }
echo "cluster_test: a dry run's job scripts are under TMPDIR"

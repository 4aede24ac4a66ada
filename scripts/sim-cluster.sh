#!/usr/bin/env bash
# Runs the level simulator as shards on many machines with GNU parallel and merges what comes back.
#
#   scripts/sim-cluster.sh [--shards N] [--sshloginfile FILE] [--bin PATH] [--out all.json]
#                          [--chart chart.png] [-- SIM OPTIONS...]
#
#   --shards N          slices of the run (default: 4 x the local cores), at most one per game
#   --sshloginfile F    GNU parallel's list of machines; without it every shard runs on this host.
#                       Each machine needs the binary and the assets at the same paths as here.
#   --bin PATH          the vantrel binary (default: build/vantrel)
#   --out FILE          merged report (default: build/sim-report.json, beside the default binary)
#   --chart FILE        chart of the merged report
#   Relative paths are taken from the folder the script is started in.
#   SIM OPTIONS         passed to every shard: --levels, --games, --bot, --seed, --jobs (not --shard,
#                       --out or --chart: the script sets the shard and writes the merged report itself)
#
# Each shard writes its report to standard output, which parallel carries back to this host.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."

shards=$(( $(nproc) * 4 ))
shards_given=""
login=""
bin="$PWD/build/vantrel"
out="$PWD/build/sim-report.json"
chart=""
while [ $# -gt 0 ]; do
    case "$1" in
        --shards) shards=$2; shards_given=1; shift 2 ;;
        --sshloginfile) login=$2; shift 2 ;;
        --bin) bin=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --chart) chart=$2; shift 2 ;;
        --) shift; break ;;
        -h | --help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "sim-cluster: unknown option $1 (see scripts/sim-cluster.sh --help)" >&2; exit 2 ;;
    esac
done
# shellcheck source=scripts/sim-shards.sh
. scripts/sim-shards.sh
sim_shards sim-cluster "$shards" "$shards_given" "$@"
bin=$(sim_path "$here" "$bin")
out=$(sim_path "$here" "$out")
[ -z "$chart" ] || chart=$(sim_path "$here" "$chart")
[ -x "$bin" ] || { echo "sim-cluster: no binary at $bin (run scripts/setup.sh)" >&2; exit 2; }

if ! command -v parallel >/dev/null; then
    echo "sim-cluster: installing GNU parallel"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq parallel >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-cluster-XXXXXX")
trap 'rm -rf "$work"' EXIT
assets=$(realpath assets)

where=(--sshlogin :)
[ -n "$login" ] && where=(--sshloginfile "$login")
# One shard per job slot; a failed shard fails the run rather than leaving a hole in the report.
quoted=""
[ $# -eq 0 ] || quoted=$(printf ' %q' "$@")  # no options: no empty word
if ! seq 1 "$shards" | parallel --will-cite --halt now,fail=1 "${where[@]}" --results "$work/shards" \
    "$(printf %q "$bin") sim --assets $(printf %q "$assets") --shard {}/$shards --out -$quoted" >/dev/null; then
    # The shards' own messages say why.
    find "$work/shards" -name stderr -exec grep -h '^vantrel:' {} + | sort -u >&2 || true
    exit 1
fi

merge=(sim merge)
for k in $(seq 1 "$shards"); do
    f=$(find "$work/shards" -path "*/$k/stdout" -print -quit)
    [ -s "$f" ] || { echo "sim-cluster: shard $k/$shards sent no report" >&2; exit 1; }
    cp "$f" "$work/shard-$k.json"
    merge+=("$work/shard-$k.json")
done
mkdir -p "$(dirname "$out")"
merge+=(--out "$out")
[ -n "$chart" ] && merge+=(--chart "$chart")
"$bin" "${merge[@]}"
echo "sim-cluster: $shards shards merged into $out"

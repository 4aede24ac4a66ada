#!/usr/bin/env bash
# Runs the level simulator on a Slurm cluster: a job array of shards, one shard per array task, and a job
# that depends on the array and merges the shards' reports into the report (and the chart).
#
#   scripts/sim-slurm.sh [--shards N] [--cpus C] [--partition P] [--account A] [--time T]
#                        [--merge-after ok|any] [--work DIR] [--bin PATH] [--assets DIR]
#                        [--out all.json] [--chart chart.png] [--wait] [--dry-run] [-- SIM OPTIONS...]
#
#   --shards N        array tasks, one shard each (default 100), at most one per game
#   --cpus C          CPUs of each task, and the shard's --jobs unless SIM OPTIONS give one (default 1)
#   --partition P     the partition of both jobs (else sbatch's own: $SBATCH_PARTITION or the default one)
#   --account A       the account charged for both jobs (else $SBATCH_ACCOUNT or the user's default)
#   --time T          the time limit of each shard task (sbatch --time; else the partition's default)
#   --merge-after W   ok (default): the merge runs once every shard has succeeded, and is cancelled when
#                     one fails (afterok). any: it runs when all have ended, whatever their end (afterany),
#                     and then names each failed shard and the levels that lack its games.
#   --work DIR        where the job scripts, the shards' reports and the logs go (default: a new
#                     sim-slurm-XXXXXX in the current folder, or under $TMPDIR for --dry-run); it must
#                     be seen at the same path by every node
#   --bin PATH        the vantrel binary (default: build/vantrel); --assets DIR the asset root (default:
#                     assets). Both must be at the same paths on every node.
#   --out FILE        merged report (default: sim-report.json in the work folder); --chart FILE its chart
#   --wait            return when the merge has ended, with its exit status
#   --dry-run         write the job scripts and print the sbatch commands, submit nothing
#   Relative paths are taken from the folder the script is started in.
#   SIM OPTIONS       passed to every shard: --levels, --games, --bot, --seed, --jobs (not --shard, --out
#                     or --chart: the script sets the shard and writes the merged report itself)
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."

shards=100
shards_given=""
cpus=1
after=ok
work=""
bin="$PWD/build/vantrel"
assets="$PWD/assets"
out=""
chart=""
wait=""
dry=""
sbatch_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --shards) shards=$2; shards_given=1; shift 2 ;;
        --cpus) cpus=$2; shift 2 ;;
        --partition | --account | --time) sbatch_args+=("$1=$2"); shift 2 ;;
        --merge-after) after=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --bin) bin=$2; shift 2 ;;
        --assets) assets=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --chart) chart=$2; shift 2 ;;
        --wait) wait=1; shift ;;
        --dry-run) dry=1; shift ;;
        --) shift; break ;;
        -h | --help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "sim-slurm: unknown option $1 (see scripts/sim-slurm.sh --help)" >&2; exit 2 ;;
    esac
done
case "$cpus" in '' | *[!0-9]* | 0) echo "sim-slurm: --cpus needs a whole number >= 1" >&2; exit 2 ;; esac
case "$after" in ok | any) ;; *) echo "sim-slurm: --merge-after is ok or any" >&2; exit 2 ;; esac
# shellcheck source=scripts/sim-shards.sh
. scripts/sim-shards.sh
sim_shards sim-slurm "$shards" "$shards_given" "$@"
[ -x "$bin" ] || { echo "sim-slurm: no binary at $bin (run scripts/setup.sh)" >&2; exit 2; }
[ -d "$assets" ] || { echo "sim-slurm: no asset folder at $assets" >&2; exit 2; }
[ -n "$dry" ] || command -v sbatch >/dev/null || { echo "sim-slurm: no sbatch here (Slurm's client commands)" >&2; exit 2; }

# The jobs run elsewhere, in other folders: every path is made absolute.
bin=$(realpath "$(sim_path "$here" "$bin")")
assets=$(realpath "$(sim_path "$here" "$assets")")
if [ -n "$work" ]; then
    work=$(sim_path "$here" "$work")
    mkdir -p "$work"
elif [ -n "$dry" ]; then
    # A dry run's scripts are there to be read or run by hand: nothing is left in the caller's folder.
    work=$(mktemp -d "${TMPDIR:-/tmp}/sim-slurm-XXXXXX")
else
    work=$(mktemp -d "$here/sim-slurm-XXXXXX")
fi
work=$(realpath "$work")
[ -n "$out" ] || out=$work/sim-report.json
out=$(realpath -m "$(sim_path "$here" "$out")")
[ -z "$chart" ] || chart=$(realpath -m "$(sim_path "$here" "$chart")")

jobs=(--jobs "$cpus")
for a in "$@"; do
    case "$a" in --jobs | --jobs=*) jobs=() ;; esac
done
options=("${jobs[@]}" "$@")
quoted=""
[ ${#options[@]} -eq 0 ] || quoted=$(printf ' %q' "${options[@]}")  # no options: no empty word

# Task k (0-based) plays shard k+1 of N and writes shard-(k+1).json.
cat >"$work/shards.sh" <<EOF
#!/usr/bin/env bash
#SBATCH --job-name=vantrel-sim
#SBATCH --array=0-$((shards - 1))
#SBATCH --cpus-per-task=$cpus
#SBATCH --output=$work/shard-%a.log
k=\$((SLURM_ARRAY_TASK_ID + 1))
exec $(printf %q "$bin") sim --assets $(printf %q "$assets") --shard "\$((SLURM_ARRAY_TASK_ID + 1))/$shards"$quoted --out "$work/shard-\$k.json"
EOF
merge="$(printf %q "$bin") sim merge --assets $(printf %q "$assets")"
# shellcheck disable=SC2016  # expanded when the merge job runs
merge+=' $(for k in $(seq 1 '"$shards"'); do echo '"$(printf %q "$work")"'/shard-$k.json; done)'
merge+=" --out $(printf %q "$out")"
[ -z "$chart" ] || merge+=" --chart $(printf %q "$chart")"
cat >"$work/merge.sh" <<EOF
#!/usr/bin/env bash
#SBATCH --job-name=vantrel-sim-merge
#SBATCH --output=$work/merge.log
# shellcheck disable=SC2046  # one word per shard's report
exec $merge
EOF
chmod +x "$work/shards.sh" "$work/merge.sh"

submit=(sbatch --parsable "${sbatch_args[@]}")
# afterok on an array waits for every task to succeed; a failed one makes the dependency one that can
# never be met, and the merge is then cancelled rather than left pending.
merge_submit=("${submit[@]}" --kill-on-invalid-dep=yes)
if [ -n "$dry" ]; then
    echo "sim-slurm: job scripts in $work"
    echo "${submit[*]} $work/shards.sh"
    echo "${merge_submit[*]} --dependency=after$after:JOB $work/merge.sh"
    exit 0
fi
array=$("${submit[@]}" "$work/shards.sh")
array=${array%%;*}  # "id;cluster" on a federation
echo "sim-slurm: $shards shards in job $array; reports and logs in $work"
merged=$("${merge_submit[@]}" --dependency="after$after:$array" "$work/merge.sh")
merged=${merged%%;*}
echo "sim-slurm: merge into $out in job $merged, after $after of job $array"
[ -n "$wait" ] || exit 0

# Asked every 0.2 s at first, then less and less often, up to every 10 s: a long run is not polled hard.
pause=0.2
while :; do
    info=$(scontrol show job -o "$merged" 2>/dev/null || true)
    state=$(grep -o 'JobState=[A-Z_]*' <<<"$info" | cut -d= -f2 || true)
    case "$state" in
        PENDING | RUNNING | CONFIGURING | COMPLETING | SUSPENDED | REQUEUED | RESIZING | "") ;;
        *) break ;;
    esac
    [ -n "$state" ] || { echo "sim-slurm: job $merged is no longer known to Slurm" >&2; exit 1; }
    sleep "$pause"
    pause=$(awk -v p="$pause" 'BEGIN { p *= 1.5; print (p > 10 ? 10 : p) }')
done
if [ "$state" = COMPLETED ]; then
    echo "sim-slurm: merged into $out"
    exit 0
fi
[ -s "$work/merge.log" ] && cat "$work/merge.log" >&2
echo "sim-slurm: the merge ended $state (a shard failed? see $work/shard-*.log)" >&2
exit 1

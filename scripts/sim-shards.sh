# shellcheck shell=bash
# Sourced by sim-cluster.sh and sim-slurm.sh: what both check of the shards' options before any shard.
#
#   sim_shards NAME SHARDS GIVEN [SIM OPTIONS...]
#
# Refuses (exit 2, a line starting "NAME: ") --shard, --out and --chart among the shards' options: the
# script gives each shard its slice and writes the merged files itself. Sets `shards` to SHARDS, capped at
# the run's number of games (said when GIVEN is not empty): game i of the run (levels in order, then
# games) goes to shard i mod N, so a shard has a game only while N is at most the number of games.
#
#   sim_path DIR PATH
#
# Prints PATH made absolute against DIR (the folder the script was started in: both scripts work from the
# repository's root, and a relative path on their command line means the caller's folder).

sim_shards() {
    local name=$1 want=$2 given=$3
    shift 3
    case "$want" in '' | *[!0-9]* | 0) echo "$name: --shards needs a whole number >= 1" >&2; exit 2 ;; esac
    # The run's size, from the shards' options (the binary's defaults otherwise: levels 1-55, 20 games).
    local levels="1-55" games=20 args=("$@") i a
    for ((i = 0; i < ${#args[@]}; i++)); do
        a=${args[i]}
        case "$a" in
            --shard | --shard=*)
                echo "$name: --shard among the shards' options: the script slices the run itself (--shards N)" >&2
                exit 2 ;;
            --out | --out=* | --chart | --chart=*)
                echo "$name: ${a%%=*} among the shards' options: give it before -- (it names the merged file)" >&2
                exit 2 ;;
            --levels=*) levels=${a#*=} ;;
            --levels) levels=${args[i + 1]:-} ;;
            --games=*) games=${a#*=} ;;
            --games) games=${args[i + 1]:-} ;;
        esac
    done
    shards=$want
    # Values the script cannot read are left to the binary to refuse.
    local from=${levels%%-*} to=${levels#*-} total
    if [[ $from =~ ^[0-9]{1,6}$ && $to =~ ^[0-9]{1,6}$ && $games =~ ^[0-9]{1,9}$ ]] && ((to >= from)); then
        total=$(( (10#$to - 10#$from + 1) * 10#$games ))
        if ((total >= 1 && shards > total)); then
            [ -n "$given" ] && echo "$name: --shards $shards is more than the run's $total games: $total shards" >&2
            shards=$total
        fi
    fi
}

sim_path() {
    case "$2" in
        /*) printf '%s\n' "$2" ;;
        *) printf '%s\n' "$1/$2" ;;
    esac
}

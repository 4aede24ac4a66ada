#!/usr/bin/env bash
# Runs a command against a one-node Slurm cluster on this machine, made for it and taken down after it.
#
#   tests/sim/slurm-one-node.sh DIR COMMAND [ARG...]
#
# DIR (made if missing, emptied of what this script put there at the end) holds the munge key, socket,
# pid, log and seed files, the generated slurm.conf, and the daemons' state, spool, pid and log files.
# munged, slurmctld and slurmd run in the foreground of this script on private free ports; COMMAND runs
# with SLURM_CONF pointing at the cluster once its node is idle. Everything started here is stopped by its
# pid. Exit status: COMMAND's, or 77 when the cluster cannot be had here (no packages, not root, a daemon
# that does not come up): the reason is the last line on standard error.
set -uo pipefail

[ $# -ge 2 ] || { echo "usage: $0 DIR COMMAND [ARG...]" >&2; exit 2; }
dir=$1
shift

skip() {
    echo "slurm-one-node: $*" >&2
    exit 77
}
for tool in munged slurmctld slurmd sinfo python3; do
    command -v "$tool" >/dev/null || skip "no $tool (Debian's slurm-wlm and munge)"
done
# slurmd runs the jobs as their users and must be root for that.
[ "$(id -u)" -eq 0 ] || skip "the daemons need root"

mkdir -p "$dir"
dir=$(realpath "$dir")
mkdir -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
chmod 700 "$dir/munge"

pids=()
stop() {
    # Jobs first, so that no job step outlives its slurmd; then the daemons, newest first.
    [ -f "$dir/slurm.conf" ] && SLURM_CONF=$dir/slurm.conf timeout 10 scancel --quiet --full --user "$(id -u)" 2>/dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        # Up to 5 s for a clean stop, then no more waiting.
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$dir/munge" "$dir/state" "$dir/spool" "$dir/log" "$dir/slurm.conf"
}
trap stop EXIT

# munge: a key of our own, and its socket, pid, log and seed files in the folder.
head -c 1024 /dev/urandom >"$dir/munge/munge.key"
chmod 400 "$dir/munge/munge.key"
socket=$dir/munge/munge.socket
munged --foreground --force --key-file="$dir/munge/munge.key" --socket="$socket" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
    --seed-file="$dir/munge/munged.seed" 2>>"$dir/munge/munged.log" &
pids+=($!)
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || skip "munged did not start: $(tail -n 1 "$dir/munge/munged.log" 2>/dev/null)"

# Two free ports, asked of the kernel.
read -r ctld_port node_port < <(python3 -c '
import socket
socks = [socket.socket() for _ in range(2)]
for s in socks:
    s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in socks])')
node=$(hostname -s)
cpus=$(nproc)
memory=$(awk '/^MemTotal:/ { print int($2 / 1024) }' /proc/meminfo)
cat >"$dir/slurm.conf" <<EOF
ClusterName=vantrel-test
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/log/slurmctld.pid
SlurmdPidFile=$dir/log/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
# Dependent and new jobs start within a second, not at the next minute pass: the test waits on them.
SchedulerParameters=sched_interval=1,sched_min_interval=100000
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$dir/slurm.conf

slurmctld -D -f "$SLURM_CONF" 2>>"$dir/log/slurmctld.log" &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$node" 2>>"$dir/log/slurmd.log" &
pids+=($!)
state=""
for _ in $(seq 300); do
    state=$(sinfo -h -n "$node" -o %T 2>/dev/null)
    [ "$state" = idle ] && break
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || break 2; done
    sleep 0.1
done
if [ "$state" != idle ]; then
    tail -n 3 "$dir/log/slurmctld.log" "$dir/log/slurmd.log" >&2
    skip "the node did not come up (state: ${state:-none})"
fi

"$@"

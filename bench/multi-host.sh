#!/usr/bin/env bash
# A tarnwick job over several hosts, on one machine: three network namespaces
# (twh1, twh2, twh3, each with a hostname of its own) on a bridge with the
# private addresses 10.77.0.1-3, Open MPI over TCP between them, its daemons
# started through an rsh agent that enters the host's namespace. The script
#   1. proves alpha of G(200, 0.5) (tarnwick-gen 200 0.5 1) on the three hosts;
#   2. runs it again with a checkpoint every second and cuts twh3 off mid-run
#      (every process in its namespace killed): the job has to end within 60
#      seconds, and the last checkpoint has to be intact;
#   3. resumes from that checkpoint on twh1 and twh2 alone: OPTIMAL, the same
#      alpha.
# and takes the hosts down on every way out. Without the privilege to make
# namespaces it says why and exits 0 (skipped). Exit status 1 when a step
# fails.
#
#   bash bench/multi-host.sh [N P SEED]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
n=${1:-200}
p=${2:-0.5}
seed=${3:-1}
hosts=(twh1 twh2 twh3)
bridge=twbr0
subnet=10.77.0.0/24

say() { echo "multi-host: $*"; }

if [[ $(id -u) -ne 0 ]]; then
  say "skipped: making network namespaces needs root"
  exit 0
fi
probe=twprobe$$
if ! ip netns add "$probe" 2>/dev/null; then
  say "skipped: ip netns add is not allowed here (no CAP_SYS_ADMIN or no network namespaces)"
  exit 0
fi
ip netns del "$probe"
if ! unshare --uts true 2>/dev/null; then
  say "skipped: unshare --uts is not allowed here (the hosts need hostnames of their own)"
  exit 0
fi
for host in "${hosts[@]}"; do
  if ip netns list | grep -qw "$host"; then
    say "the namespace $host exists already (another run of this script?); not touching it"
    exit 1
  fi
done

work=$(mktemp -d /tmp/tarnwick-multi-host.XXXXXX)
job=""
cleanup() {
  if [[ -n "$job" ]] && kill -0 "$job" 2>/dev/null; then kill -9 -- "-$job" 2>/dev/null || true; fi
  for host in "${hosts[@]}"; do
    if ip netns list | grep -qw "$host"; then
      ip netns pids "$host" | xargs -r kill -9 2>/dev/null || true
      ip netns del "$host" || true
    fi
    rm -rf "/etc/netns/$host"
  done
  ip link del "$bridge" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ip link add "$bridge" type bridge
ip link set "$bridge" up
i=0
for host in "${hosts[@]}"; do
  i=$((i + 1))
  ip netns add "$host"
  ip link add "twveth$i" type veth peer name eth0 netns "$host"
  ip link set "twveth$i" master "$bridge" up
  ip -n "$host" addr add "10.77.0.$i/24" dev eth0
  ip -n "$host" link set eth0 up
  ip -n "$host" link set lo up
done
# ip netns exec mounts /etc/netns/HOST/hosts over /etc/hosts: every host
# resolves the others by name.
for host in "${hosts[@]}"; do
  mkdir -p "/etc/netns/$host"
  {
    echo "127.0.0.1 localhost"
    i=0
    for other in "${hosts[@]}"; do
      i=$((i + 1))
      echo "10.77.0.$i $other"
    done
  } > "/etc/netns/$host/hosts"
done

# The rsh agent: Open MPI calls it as `agent HOST COMMAND...` to start its
# daemon on HOST; it runs the command in HOST's namespace under HOST's name.
agent="$work/netns-rsh"
cat > "$agent" <<'EOF'
#!/bin/sh
host=$1
shift
exec ip netns exec "$host" unshare --uts /bin/sh -c "hostname $host && $*"
EOF
chmod +x "$agent"

on_host() {
  local host=$1
  shift
  ip netns exec "$host" unshare --uts /bin/sh -c 'hostname "$0" && exec "$@"' "$host" "$@"
}

export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
mpi_flags=(--mca plm_rsh_agent "$agent" --mca btl tcp,self --mca btl_tcp_if_include "$subnet"
           --mca oob_tcp_if_include "$subnet" --oversubscribe)

instance="$work/g.dat"
"$build/tools/tarnwick-gen" "$n" "$p" "$seed" > "$instance"
value_of() { sed -n 's/^  "value": \([0-9]*\),$/\1/p' "$1"; }
status_of() { sed -n 's/^  "status": "\([A-Z_]*\)",$/\1/p' "$1"; }

say "1. G($n, $p) seed $seed on twh1, twh2, twh3 (two ranks each)"
on_host twh1 mpirun "${mpi_flags[@]}" --host twh1:2,twh2:2,twh3:2 -n 6 \
  "$build/tarnwick" "$instance" "$work/full" --quiet > "$work/full.out"
alpha=$(value_of "$work/full_result.json")
say "   $(status_of "$work/full_result.json") alpha $alpha"

say "2. the same with a checkpoint every second; twh3 cut off mid-run"
# Without the combinatorial rules that settle G(200, 0.5) in about a second,
# so that the job is still searching when a host is cut off; the resume
# goes on with every rule, as each open node stands on its own.
slow_rules=(--lp-reduction=0 --bitset-search=0 --unconfined=0 --symmetry=0)
checkpoint="$work/run.ckpt"
setsid ip netns exec twh1 unshare --uts /bin/sh -c 'hostname twh1 && exec "$@"' twh1 \
  mpirun "${mpi_flags[@]}" --host twh1:2,twh2:2,twh3:2 -n 6 "$build/tarnwick" "$instance" \
  "$work/cut" --quiet --checkpoint "$checkpoint" --checkpoint-interval 1 "${slow_rules[@]}" \
  > "$work/cut.out" 2> "$work/cut.err" &
job=$!
for _ in $(seq 600); do
  [[ -f "$checkpoint" ]] && break
  kill -0 "$job" 2>/dev/null || break
  sleep 0.1
done
sleep 2
if ! kill -0 "$job" 2>/dev/null; then
  say "FAILED: the run ended before twh3 could be cut off; take a larger graph"
  exit 1
fi
ip netns pids twh3 | xargs -r kill -9
cut_at=$(date +%s%N)
ended=0
for _ in $(seq 600); do
  if ! kill -0 "$job" 2>/dev/null; then
    ended=1
    break
  fi
  sleep 0.1
done
took_ms=$((($(date +%s%N) - cut_at) / 1000000))
if [[ $ended -ne 1 ]]; then
  say "FAILED: the job still runs 60 s after twh3 was cut off"
  exit 1
fi
status=0
wait "$job" || status=$?
job=""
say "   the job ended $((took_ms / 1000)).$(printf %03d $((took_ms % 1000))) s after the cut, exit status $status"
if [[ ! -f "$checkpoint" || -f "$checkpoint.part" ]]; then
  say "FAILED: no intact checkpoint"
  exit 1
fi
say "   checkpoint: $(sed -n 's/^open //p' "$checkpoint") open nodes, $(sed -n 's/^created //p' "$checkpoint") created"

say "3. resumed on twh1 and twh2"
on_host twh1 mpirun "${mpi_flags[@]}" --host twh1:2,twh2:2 -n 4 \
  "$build/tarnwick" "$instance" "$work/resumed" --quiet --resume "$checkpoint" > "$work/resumed.out"
resumed=$(value_of "$work/resumed_result.json")
resumed_status=$(status_of "$work/resumed_result.json")
taken=$(sed -n 's/^  "resumed_open_nodes": \([0-9]*\),$/\1/p' "$work/resumed_result.json")
say "   $resumed_status alpha $resumed, $taken open nodes taken over"
if [[ "$resumed_status" != OPTIMAL || "$resumed" != "$alpha" ]]; then
  say "FAILED: the resumed run did not prove alpha $alpha"
  exit 1
fi
say "passed"

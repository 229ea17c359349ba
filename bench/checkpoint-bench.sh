#!/usr/bin/env bash
# The checkpoint figures of bench/RESULTS.md:
#   kill   a kill -9 of the whole job (mpiexec and every rank) once its first
#          checkpoint is on disk, then --resume: the status and value of the
#          resumed run;
#   cost   wall seconds with and without --checkpoint at an interval (default
#          300, the option's default), alternating, same seed: the medians
#          and their ratio.
#
#   bash bench/checkpoint-bench.sh kill INSTANCE PROCESSES INTERVAL [tarnwick options]
#   bash bench/checkpoint-bench.sh cost INSTANCE PROCESSES INTERVAL REPEATS [tarnwick options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tarnwick=${TARNWICK:-$root/build/tarnwick}
mode=$1
instance=$2
processes=$3
interval=$4
shift 4
work=$(mktemp -d /tmp/tarnwick-checkpoint-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
mpi=(mpiexec --oversubscribe -n "$processes" "$tarnwick")
field() { sed -n "s/^  \"$1\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$2"; }

if [[ $mode == kill ]]; then
  checkpoint="$work/run.ckpt"
  setsid "${mpi[@]}" "$instance" "$work/killed" --quiet --checkpoint "$checkpoint" \
    --checkpoint-interval "$interval" "$@" > /dev/null 2>&1 &
  job=$!
  while [[ ! -f "$checkpoint" ]] && kill -0 "$job" 2>/dev/null; do sleep 0.02; done
  if ! kill -0 "$job" 2>/dev/null; then
    echo "the run ended before its first checkpoint; take a shorter interval"
    exit 1
  fi
  # The ranks have process groups of their own: every process of the
  # job's session is killed.
  ps -o pid= -s "$job" | xargs -r kill -9
  wait "$job" 2>/dev/null || true
  echo "killed: checkpoint with $(sed -n 's/^open //p' "$checkpoint") open nodes," \
    "$(sed -n 's/^created //p' "$checkpoint") created, at $(sed -n 's/^seconds //p' "$checkpoint") s"
  "${mpi[@]}" "$instance" "$work/resumed" --quiet --resume "$checkpoint" "$@" > /dev/null
  json="$work/resumed_result.json"
  echo "resumed: $(field status "$json") $(field value "$json"), nodes $(field nodes "$json")," \
    "resumed_open_nodes $(field resumed_open_nodes "$json"), wall_seconds $(field wall_seconds "$json")"
  exit 0
fi

repeats=$1
shift
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "load before: $(uptime | sed 's/.*load average: //')"
: > "$work/without"
: > "$work/with"
for r in $(seq "$repeats"); do
  "${mpi[@]}" "$instance" "$work/a$r" --quiet "$@" > /dev/null 2>&1
  field wall_seconds "$work/a${r}_result.json" >> "$work/without"
  "${mpi[@]}" "$instance" "$work/b$r" --quiet --checkpoint "$work/b$r.ckpt" \
    --checkpoint-interval "$interval" "$@" > /dev/null 2>&1
  field wall_seconds "$work/b${r}_result.json" >> "$work/with"
done
without=$(median < "$work/without")
with=$(median < "$work/with")
echo "load after: $(uptime | sed 's/.*load average: //')"
echo "without: $(tr '\n' ' ' < "$work/without")"
echo "with:    $(tr '\n' ' ' < "$work/with")"
echo "median without $without s, with $with s, ratio $(awk -v a="$with" -v b="$without" 'BEGIN {printf "%.3f", a / b}')"

#!/bin/bash
# Memory of the master's queue and of one theta bound.
#   bench/memory.sh [BUILD_DIR] [SECONDS]
# 1. The solver over the trivial bounds (the scripted-clock test variant,
#    whose clock never reaches a time check) on data/G_100_015_1.dat with 3
#    processes grows a large queue; at every line of the progress table the
#    master's resident memory (VmRSS of rank 0) is paired with the number of
#    open nodes, and a least-squares line gives the bytes per queued node.
#    After SECONDS (default 60) rank 0 gets SIGTERM.
# 2. One theta bound of G(n, 0.1), n = 100, 200, 300, through sdp-bench
#    under /usr/bin/time: the peak resident memory of a process solving it.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if [ "$(id -u)" = 0 ]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
program="$build/tests/driver/tarnwick-scripted-clock"

# The pid of rank 0 of the job whose output prefix is $1.
rank_zero() {
  for pid in $(pgrep -f "$1"); do
    if tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qx OMPI_COMM_WORLD_RANK=0; then
      echo "$pid"
      return
    fi
  done
}

kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$2/status"; }

TARNWICK_SCRIPTED_CLOCK="0 0 100" mpiexec --oversubscribe -n 3 "$program" \
  "$root/data/G_100_015_1.dat" "$dir/queue" > "$dir/out" 2> "$dir/err" &
job=$!
sleep 2
master=$(rank_zero "$dir/queue")
[ -n "$master" ] || { echo "rank 0 not found" >&2; exit 1; }
: > "$dir/samples"
lines=0
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  sleep 0.5
  # Progress lines: an optional "*", the time, created, pruned, open, ...
  now=$(grep -cE '^[ *] *[0-9.]+s ' "$dir/err" || true)
  if [ "$now" -gt "$lines" ]; then
    lines=$now
    open=$(grep -E '^[ *] *[0-9.]+s ' "$dir/err" | tail -1 | tr -d '*' | awk '{ print $4 }')
    echo "$open $(kib VmRSS "$master")" >> "$dir/samples"
  fi
done
peak=$(kib VmHWM "$master")
kill -TERM "$master"
wait "$job" || true
echo "master of tarnwick-scripted-clock on G_100_015_1.dat (n 100, m 727), 3 processes:"
echo "  open nodes  VmRSS KiB"
awk '{ printf "  %10d %10d\n", $1, $2 }' "$dir/samples"
awk -v peak="$peak" '{ n++; sx += $1; sy += $2 * 1024; sxx += $1 * $1; sxy += $1 * $2 * 1024 }
  END {
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
    printf "  bytes per queued node (least squares over %d samples): %.0f\n", n, slope
    printf "  peak VmHWM: %d KiB\n", peak
  }' "$dir/samples"

echo "one theta bound of G(n, 0.1) through sdp-bench:"
echo "      n       m   seconds  peak RSS MiB"
for n in 100 200 300; do
  "$build/tools/tarnwick-gen" "$n" 0.1 1 > "$dir/G_$n.dat"
  /usr/bin/time -f "%M" -o "$dir/time" "$build/bench/sdp-bench" "$dir/G_$n.dat" > "$dir/bench"
  read -r _ _ m _ wall _ < "$dir/bench"
  printf '%7d %7d %9.2f %13.0f\n' "$n" "$m" "$wall" "$(awk '{ print $1 / 1024 }' "$dir/time")"
done

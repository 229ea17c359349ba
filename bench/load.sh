#!/bin/sh
# Many processes on few cores: the wall time of tarnwick with 16 processes
# against 2 processes, both on the same two processors, over three runs each.
# Waiting processes sleep instead of spinning, so the 16-process job should
# stay within 1.5 times the 2-process one.
#   bench/load.sh [BUILD_DIR] [INSTANCE...]
# Defaults: build/, data/G_100_015_1.dat and G(100, 0.25) of tarnwick-gen with
# seed 2. TARNWICK_LOAD_CPUS names the processors (default: the first two
# this shell may use).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if [ $# -eq 0 ]; then
  "$build/tools/tarnwick-gen" 100 0.25 2 > "$dir/G_100_025_2.dat"
  set -- "$root/data/G_100_015_1.dat" "$dir/G_100_025_2.dat"
fi
cpus=${TARNWICK_LOAD_CPUS:-$(taskset -pc $$ | sed 's/.*: //' | awk -F, '{
  for (i = 1; i <= NF; i++) {
    n = split($i, range, "-")
    for (c = range[1]; c <= range[n]; c++) print c
  }
}' | head -2 | paste -sd, -)}
if [ "$(id -u)" = 0 ]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
export TARNWICK_PROGRESS=0

# Seconds of one run, or an error when it does not find the optimum.
run() {
  start=$(date +%s.%N)
  taskset -c "$cpus" mpiexec --oversubscribe -n "$1" "$build/tarnwick" "$2" "$dir/run" \
    > "$dir/out" 2> "$dir/err" || { cat "$dir/err" >&2; exit 1; }
  end=$(date +%s.%N)
  grep -q "^SOLUTION: " "$dir/out" || { echo "no optimum for $2" >&2; exit 1; }
  echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

echo "processors $cpus, three runs per row"
printf '%-18s %9s %24s %8s %6s\n' instance processes "wall seconds" median ratio
for instance in "$@"; do
  for processes in 2 16; do
    times="$(run "$processes" "$instance") $(run "$processes" "$instance") $(run "$processes" "$instance")"
    median=$(echo "$times" | tr ' ' '\n' | sort -n | sed -n 2p)
    [ "$processes" = 2 ] && base=$median
    ratio=$(echo "$median $base" | awk '{ printf "%.2f", $1 / $2 }')
    printf '%-18s %9s %24s %8s %6s\n' "$(basename "$instance")" "$processes" "$times" "$median" "$ratio"
  done
done

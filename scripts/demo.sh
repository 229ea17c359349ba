#!/usr/bin/env bash
# Builds tarnwick and solves an instance with one MPI process per core it
# may use (its CPU affinity, e.g. under taskset).
#   scripts/demo.sh [instance file] [process count]
# Defaults: data/G_100_015_1.dat and one process per usable core, at least 2.
# The build's output goes to results/build.log, the report to the console;
# the result files go to results/, named after the instance
# (results/<name>_solve_opt.txt, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
instance=${1:-$root/data/G_100_015_1.dat}
mkdir -p "$root/results"
log="$root/results/build.log"
echo "tarnwick: building (output in $log)" >&2
if ! "$root/scripts/build.sh" >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "tarnwick: the build failed; the whole output is in $log" >&2
  exit 1
fi

# The cores this script may run on: nproc follows the affinity mask.
cores() { env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc; }

processes=${2:-$(cores)}
if [ "$processes" -lt 2 ]; then
  processes=2
fi

launcher=(mpiexec -n "$processes")
if mpiexec --version 2>/dev/null | grep -q -e 'Open MPI' -e 'OpenRTE'; then
  if [ "$(id -u)" -eq 0 ]; then
    export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  fi
  if [ "$processes" -gt "$(cores)" ]; then
    launcher+=(--oversubscribe)
  fi
  # Under a CPU set Open MPI's own binding would place ranks outside it.
  if [ "$(cores)" -lt "$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc --all)" ]; then
    launcher+=(--bind-to none)
  fi
fi

name=$(basename "$instance")
prefix="$root/results/${name%.*}"
echo "tarnwick: solving $instance with $processes processes" >&2
"${launcher[@]}" "${TARNWICK_BUILD_DIR:-$root/build}/tarnwick" "$instance" "$prefix"
echo "tarnwick: result files:" >&2
ls "$prefix"_* >&2

#!/usr/bin/env bash
# Builds tarnwick and solves an instance with one MPI process per core.
#   scripts/demo.sh [instance file] [process count]
# Defaults: data/G_100_015_1.dat and one process per core, at least 2.
# The report goes to the console; the result files go to results/, named
# after the instance (results/<name>_solve_opt.txt, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
instance=${1:-$root/data/G_100_015_1.dat}
"$root/scripts/build.sh"

cores() {
  if command -v lscpu >/dev/null; then
    lscpu -p=Core,Socket | grep -v '^#' | sort -u | wc -l
  else
    nproc
  fi
}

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
fi

mkdir -p "$root/results"
name=$(basename "$instance")
prefix="$root/results/${name%.*}"
echo "tarnwick: solving $instance with $processes processes" >&2
"${launcher[@]}" "${TARNWICK_BUILD_DIR:-$root/build}/tarnwick" "$instance" "$prefix"
echo "tarnwick: result files:" >&2
ls "$prefix"_* >&2

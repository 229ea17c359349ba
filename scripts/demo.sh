#!/usr/bin/env bash
# Sets up and builds tarnwick, then solves the bundled example instance.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

processes=${TARNWICK_PROCESSES:-$(nproc)}
if [ "$processes" -lt 2 ]; then
  processes=2
fi
echo "tarnwick: built. The solver program is not part of this build yet; once it is,"
echo "this script runs:"
echo "  mpiexec -n $processes build/tarnwick data/G_100_015_1.dat results/G_100_015_1"

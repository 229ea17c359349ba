#!/usr/bin/env bash
# Installs what is missing, then configures and builds tarnwick into build/.
# Extra arguments are passed to the CMake configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
"$root/scripts/install-deps.sh"
build_dir=${TARNWICK_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" --parallel "$(build_jobs)"

#!/usr/bin/env bash
# Builds tarnwick and runs every test; exits non-zero on any failure.
# Extra arguments go to the CMake configure step; TARNWICK_BUILD_DIR names
# the build folder (default build/) and TARNWICK_CTEST_ARGS holds further
# ctest arguments, split at blanks (e.g. "-LE mpi").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
"$root/scripts/build.sh" "$@"
build_dir=${TARNWICK_BUILD_DIR:-$root/build}
read -r -a ctest_args <<< "${TARNWICK_CTEST_ARGS:-}"
cd "$build_dir"
ctest --output-on-failure --parallel "$(test_jobs)" "${ctest_args[@]}"

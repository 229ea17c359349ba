#!/usr/bin/env bash
# Builds tarnwick and runs every test; exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$@"
build_dir=${TARNWICK_BUILD_DIR:-$root/build}
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" ${TARNWICK_CTEST_ARGS:-}

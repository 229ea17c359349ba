#!/bin/sh
# Theta of G(n, p) for n in {50, 100, 150} and p in {0.1, 0.15, 0.3}, through
# the conic layer and straight through CSDP, in one run of sdp-bench.
#   bench/theta_figures.sh BUILD_DIR [SEED]
set -e
build=${1:?usage: bench/theta_figures.sh BUILD_DIR [SEED]}
seed=${2:-1}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
files=""
for n in 50 100 150; do
  for p in 0.1 0.15 0.3; do
    file="$dir/G_${n}_${p}_${seed}.dat"
    "$build/tools/tarnwick-gen" "$n" "$p" "$seed" > "$file"
    files="$files $file"
  done
done
# shellcheck disable=SC2086
"$build/bench/sdp-bench" --direct $files

#!/usr/bin/env bash
# Fuzzes the instance parser: bench/fuzz.sh [SECONDS] (default 600).
# Configures build-fuzz/ with clang, builds the libFuzzer target and runs it
# from a copy of the seed corpus in fuzz/corpus/, so the seeds stay as
# committed. Prints the executions and every finding; exits 1 on a finding.
set -euo pipefail

seconds="${1:-600}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: bench/fuzz.sh [SECONDS]" >&2
  exit 1
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/jobs.sh"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_MPI=OFF
cmake --build "$build" --target tarnwick-fuzz-instance --parallel "$(build_jobs)"

work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
cp "$root"/fuzz/corpus/* "$work/corpus/"

status=0
"$build/fuzz/tarnwick-fuzz-instance" "$work/corpus" -max_total_time="$seconds" \
  -print_final_stats=1 -artifact_prefix="$work/findings/" 2> "$work/log.txt" || status=$?

grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" "$work/log.txt"
grep -E "^Done " "$work/log.txt" || true
findings=("$work"/findings/*)
if [[ $status -ne 0 || -e "${findings[0]}" ]]; then
  echo "findings (log: $work/log.txt):"
  grep -E "ERROR|SUMMARY|runtime error" "$work/log.txt" || true
  for f in "${findings[@]}"; do
    [[ -e "$f" ]] && echo "  $f" && od -c "$f" | head -5
  done
  exit 1
fi
echo "no findings"

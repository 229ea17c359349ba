#!/usr/bin/env bash
# How the pilot's nodes were decided, under settings side by side: every
# instance runs once per setting, one setting after the other, so that the
# runs of one instance see about the same load.
#   bench/pilot-decisions.sh [-n PROCESSES] [-t SECONDS] [-o DIR]
#                            -s "NAME=VALUE ..." [-s ...] FILE...
# Each -s is one setting (environment words for the job; "-" for none).
# Prints one Markdown row per run: status and value, nodes, upper-bound
# computations, upper-bound seconds, wall seconds, the load average before
# and after, and the computations / seconds of every decision class of the
# result file's profile.bound_decisions. Runs under nice -n 19 with --seed 1.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=bench/suite-lib.sh
. "$here/suite-lib.sh"

processes=15
limit=60
out=$(mktemp -d)
settings=()
while getopts "n:t:o:s:" option; do
  case $option in
    n) processes=$OPTARG ;;
    t) limit=$OPTARG ;;
    o) out=$OPTARG ;;
    s) settings+=("$OPTARG") ;;
    *) bench_usage 2 11 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] && [ ${#settings[@]} -gt 0 ] || bench_usage 2 11
mkdir -p "$out"
bench_set_launcher "$processes"

echo "| instance | setting | result | nodes | bounded | upper-bound s | wall s | load | decisions (computations / s) |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"
run=0
for file in "$@"; do
  for setting in "${settings[@]}"; do
    run=$((run + 1))
    words=()
    if [ "$setting" != "-" ]; then
      for word in $setting; do words+=(-x "$word"); done
    fi
    before=$(bench_load)
    prefix="$out/run$run"
    nice -n 19 "${bench_launcher[@]}" "${words[@]}" "$bench_build/tarnwick-pilot" "$file" \
      "$prefix" --time-limit "$limit" --seed 1 >"$prefix.out" 2>"$prefix.err" || true
    python3 - "$prefix"_result.json "$(basename "$file")" "$setting" "$before" "$(bench_load)" <<'PYEOF'
import json, sys
path, name, setting, before, after = sys.argv[1:]
try:
    r = json.load(open(path))
except (OSError, ValueError):
    print("| %s | %s | no result file | | | | | %s-%s | |" % (name, setting, before, after))
    sys.exit(0)
p = r["profile"]
result = "%s %d" % (r["status"], r["value"])
if r["status"] != "OPTIMAL":
    result += ", bound %.3f" % r["best_bound"]
decisions = ", ".join("%s %d / %.1f" % (k, v["computations"], v["seconds"])
                      for k, v in p.get("bound_decisions", {}).items() if v["computations"])
print("| %s | %s | %s | %d | %d | %.1f | %.1f | %s-%s | %s |" % (
    name, setting, result, r["nodes"], p["upper_bound_computations"],
    p["upper_bound_seconds"], r["wall_seconds"], before, after, decisions))
PYEOF
  done
done

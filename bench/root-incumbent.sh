#!/usr/bin/env bash
# The stable set the master knows when the first node goes out, with and
# without the local search, on every suite instance with a known value.
#   bench/root-incumbent.sh [-s SETS] [-o CSV]
#   bench/root-incumbent.sh --markdown CSV
# See bench/README.md.
set -euo pipefail
# shellcheck source=bench/suite-lib.sh
source "$(dirname "$0")/suite-lib.sh"

usage() { bench_usage 4 5; }

markdown() {
  python3 - "$1" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
print("| instance | n | m | expected | root value, search | s | root value, no search | s | load |")
print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
for r in rows:
    print("| " + " | ".join([r["instance"], r["n"], r["m"], r["expected"] + ("*" if r["kind"] == "coding-best" else ""),
                             r["value_search"], r["s_search"], r["value_plain"], r["s_plain"],
                             r["load1"]]) + " |")
PY
}

sets="data public coding"
csv=/dev/stdout
while [ $# -gt 0 ]; do
  case $1 in
    -s) sets=${2:?}; shift 2 ;;
    -o) csv=${2:?}; shift 2 ;;
    --markdown) markdown "${2:?}"; exit ;;
    *) usage ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/graphs"
bench_set_launcher 2

# The first line of the progress table is written when the root's lower
# bound is known, before the first node goes out; the run is stopped there.
# Prints "value,seconds" from that line.
root_line() {
  local file=$1 setting=$2 err=$work/progress
  : >"$err"
  TARNWICK_LOCAL_SEARCH=$setting "${bench_launcher[@]}" "$bench_build/tarnwick" "$file" \
    "$work/run" </dev/null >/dev/null 2>"$err" &
  local job=$! waited=0
  while [ "$(grep -c '^\*' "$err")" -eq 0 ] && kill -0 "$job" 2>/dev/null && [ $waited -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -TERM "$job" 2>/dev/null || true
  wait "$job" 2>/dev/null || true
  awk '/^\*/ { sub(/s$/, "", $2); print $7 "," $2; exit }' "$err"
}

echo "instance,kind,n,m,expected,value_search,s_search,value_plain,s_plain,load1" >"$csv"
# shellcheck disable=SC2086
bench_prepare "$work/graphs" $sets | while read -r name kind file expected; do
  [ -n "${expected:-}" ] || continue
  read -r n m < <(bench_size "$file")
  load=$(bench_load)
  echo "$name,$kind,$n,$m,$expected,$(root_line "$file" 1),$(root_line "$file" 0),$load" >>"$csv"
  echo "bench: $name done" >&2
done

#!/usr/bin/env bash
# The node rules side by side: every instance runs with all rules on, with
# each of the four off, and with all off, one setting after the other, so
# that the runs of one instance see about the same load.
#   bench/node-rules.sh [-n PROCESSES] [-t SECONDS] [-o DIR] [-s SETS]
#                       [--settings LIST] [FILE...]
#   bench/node-rules.sh --markdown CSV
# writes DIR/node-rules.csv (the rows of run-suite.sh with the setting in
# front) and DIR/node-rules.md (the table per instance and the sums over the
# instances that finish in every setting). -s takes the instance sets of
# run-suite.sh; --settings a subset of "on TARNWICK_REDUCE
# TARNWICK_CLIQUE_COVER TARNWICK_COMPONENTS TARNWICK_RAMP_UP off". See
# bench/README.md.
set -euo pipefail
here=$(dirname "$0")

# The table per instance and setting and the sums, in Markdown.
markdown() {
  python3 - "$1" <<'PYEOF'
import csv, sys
from collections import OrderedDict
rows = list(csv.DictReader(open(sys.argv[1])))
settings = list(OrderedDict.fromkeys(r["setting"] for r in rows))
names = {"on": "all on", "off": "all off"}
label = lambda s: names.get(s, s.replace("TARNWICK_", "").lower() + " off")
finished = lambda r: r["exit_status"] == "0" and r["timeout"] == "no"
def cell(r):
    if r["timeout"] == "yes":
        # A stopped run still reports how far it got.
        return "stopped at %s / %s / %.0f" % (r["nodes"], r["upper_bound_computations"],
                                             float(r["wall_s"])) if r["nodes"] else "timeout"
    if not finished(r):
        return "exit " + r["exit_status"]
    return "%s / %s / %.1f" % (r["nodes"], r["upper_bound_computations"], float(r["wall_s"]))
print("nodes / upper-bound computations / wall s, per setting:\n")
print("| instance | value | " + " | ".join(label(s) for s in settings) + " | load1 |")
print("| --- | --- | " + " | ".join("---" for _ in settings) + " | --- |")
by = {}
for r in rows:
    by.setdefault(r["instance"], {})[r["setting"]] = r
for name, runs in by.items():
    values = sorted({r["value"] for r in runs.values() if finished(r)})
    loads = [float(r["load1"]) for r in runs.values() if r["load1"]]
    print("| %s | %s | %s | %s |" % (name, "/".join(values),
          " | ".join(cell(runs[s]) if s in runs else "-" for s in settings),
          "%.0f-%.0f" % (min(loads), max(loads)) if loads else ""))
wrong = ["%s (%s)" % (r["instance"], label(r["setting"])) for r in rows if r["ok"] == "no"]
known = sum(1 for r in rows if r["ok"])
print("\nKnown stability numbers: %d finished runs checked, %s." %
      (known, "wrong: " + ", ".join(wrong) if wrong else "all agree"))
common = [n for n, runs in by.items() if all(s in runs and finished(runs[s]) for s in settings)]
print("\nSums over the %d instances that finish in every setting:\n" % len(common))
print("| setting | nodes | upper-bound computations | wall s | clique-cover prunes |")
print("| --- | --- | --- | --- | --- |")
for s in settings:
    total = lambda key: sum(float(by[n][s][key] or 0) for n in common)
    print("| %s | %d | %d | %.1f | %d |" % (label(s), total("nodes"),
          total("upper_bound_computations"), total("wall_s"), total("cover_pruned")))
done = [n for n, runs in by.items() if settings[0] in runs and finished(runs[settings[0]])]
print("\nSums over the %d instances that finish with %s; a stopped run counts with what it"
      " had done, so its sums are lower bounds (marked >=):\n" % (len(done), label(settings[0])))
print("| setting | nodes | upper-bound computations |")
print("| --- | --- | --- |")
for s in settings:
    runs = [by[n][s] for n in done if s in by[n]]
    stopped = any(not finished(r) for r in runs)
    total = lambda key: sum(float(r[key] or 0) for r in runs)
    mark = ">= " if stopped else ""
    print("| %s | %s%d | %s%d |" % (label(s), mark, total("nodes"), mark,
          total("upper_bound_computations")))
PYEOF
}

processes=6
limit=60
out=$PWD/node-rules-results
files=()
sets=""
rules="TARNWICK_REDUCE TARNWICK_CLIQUE_COVER TARNWICK_COMPONENTS TARNWICK_RAMP_UP"
settings="on $rules off"
while [ $# -gt 0 ]; do
  case $1 in
    -n) processes=${2:?}; shift 2 ;;
    -t) limit=${2:?}; shift 2 ;;
    -o) out=${2:?}; shift 2 ;;
    -s) sets=${2:?}; shift 2 ;;
    --settings) settings=${2:?}; shift 2 ;;
    --markdown) markdown "${2:?}"; exit ;;
    -*) sed -n '3,13p' "$0" | sed 's/^# *//' >&2; exit 1 ;;
    *) files+=("$1"); shift ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$sets" ]; then
  # shellcheck source=bench/suite-lib.sh
  source "$here/suite-lib.sh"
  mkdir "$work/graphs"
  # shellcheck disable=SC2086
  while read -r _ _ file _; do files+=("$file"); done < <(bench_prepare "$work/graphs" $sets)
fi
[ ${#files[@]} -gt 0 ] || { sed -n '3,13p' "$0" | sed 's/^# *//' >&2; exit 1; }
mkdir -p "$out"
csv=$out/node-rules.csv
first=yes
for file in "${files[@]}"; do
  for setting in $settings; do
    environment=()
    for rule in $rules; do
      if [ "$setting" = off ] || [ "$setting" = "$rule" ]; then
        environment+=("$rule=0")
      fi
    done
    env "${environment[@]}" "$here/run-suite.sh" -n "$processes" -t "$limit" \
      -o "$work/run.csv" "$file"
    if [ $first = yes ]; then
      echo "setting,$(head -1 "$work/run.csv")" >"$csv"
      first=no
    fi
    tail -n +2 "$work/run.csv" | sed "s/^/$setting,/" >>"$csv"
  done
done

markdown "$csv" >"$out/node-rules.md"
cat "$out/node-rules.md"

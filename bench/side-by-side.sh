#!/usr/bin/env bash
# Programs and settings side by side on the same instances: every round runs
# every setting once per instance, one after the other (in reverse order on
# even rounds), so that the runs of one instance see about the same load.
#   bench/side-by-side.sh [-n PROCESSES] [-t SECONDS] [-r ROUNDS] [-o DIR]
#                         [-a ARGUMENT ...] -s "LABEL PROGRAM [NAME=VALUE ...]"
#                         [-s ...] FILE...
# PROGRAM is tarnwick or tarnwick-pilot; the words after it go into the
# job's environment. Each -a ARGUMENT (--clique, say) goes to every run. Prints one Markdown row per run (status and value,
# nodes, upper-bound computations, nodes split for idle workers, wall
# seconds, the load average before the run), then one row per instance with
# every setting's median wall seconds and nodes over the rounds. Runs under
# nice -n 19 with --seed 1.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=bench/suite-lib.sh
. "$here/suite-lib.sh"

processes=15
limit=60
rounds=1
out=$(mktemp -d)
settings=()
arguments=()
while getopts "n:t:r:o:s:a:" option; do
  case $option in
    n) processes=$OPTARG ;;
    t) limit=$OPTARG ;;
    r) rounds=$OPTARG ;;
    o) out=$OPTARG ;;
    s) settings+=("$OPTARG") ;;
    a) arguments+=("$OPTARG") ;;
    *) bench_usage 2 12 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] && [ ${#settings[@]} -gt 0 ] || bench_usage 2 12
mkdir -p "$out"
bench_set_launcher "$processes"
rows="$out/rows.tsv"
: >"$rows"

echo "| round | instance | setting | result | nodes | bounded | split for idle | wall s | load |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"
run=0
for round in $(seq 1 "$rounds"); do
  order=("${settings[@]}")
  if [ $((round % 2)) -eq 0 ]; then
    order=()
    for ((i = ${#settings[@]} - 1; i >= 0; i--)); do order+=("${settings[$i]}"); done
  fi
  for file in "$@"; do
    for setting in "${order[@]}"; do
      run=$((run + 1))
      read -r -a words <<<"$setting"
      label=${words[0]}
      program=${words[1]}
      environment=()
      for word in "${words[@]:2}"; do environment+=(-x "$word"); done
      before=$(bench_load)
      prefix="$out/run$run"
      # Time-limited on purpose: a run that reaches the limit ends with exit
      # status 2 (tarnwick) and the status TIME_LIMIT in its result file, which
      # the row reports; only the result file is looked at.
      nice -n 19 "${bench_launcher[@]}" "${environment[@]}" "$bench_build/$program" "$file" \
        "$prefix" --time-limit "$limit" --seed 1 ${arguments[@]+"${arguments[@]}"} \
        >"$prefix.out" 2>"$prefix.err" || true
      python3 - "$prefix"_result.json "$(basename "$file")" "$label" "$before" "$round" \
        "$rows" <<'PYEOF'
import json, sys
path, name, label, before, round_, rows = sys.argv[1:]
try:
    r = json.load(open(path))
except (OSError, ValueError):
    print("| %s | %s | %s | no result file | | | | | %s |" % (round_, name, label, before))
    sys.exit(0)
p = r["profile"]
result = "%s %d" % (r["status"], r["value"])
if r["status"] != "OPTIMAL":
    result += ", bound %.3f" % r["best_bound"]
split = p.get("nodes_split_for_idle_workers", 0)
print("| %s | %s | %s | %s | %d | %d | %d | %.2f | %s |" % (
    round_, name, label, result, r["nodes"], p["upper_bound_computations"], split,
    r["wall_seconds"], before))
with open(rows, "a") as f:
    f.write("%s\t%s\t%s\t%d\t%.3f\t%s\n" % (name, label, r["status"], r["nodes"],
                                          r["wall_seconds"], before))
PYEOF
    done
  done
done

python3 - "$rows" "${settings[@]}" <<'PYEOF'
import statistics, sys
rows, settings = sys.argv[1], [s.split()[0] for s in sys.argv[2:]]
runs = {}
order = []
for line in open(rows):
    name, label, status, nodes, wall, _ = line.rstrip("\n").split("\t")
    if name not in order:
        order.append(name)
    runs.setdefault((name, label), []).append((float(wall), int(nodes), status))
print()
print("| instance | " + " | ".join("%s s (nodes)" % s for s in settings) + " |")
print("| --- | " + " | ".join("---" for _ in settings) + " |")
for name in order:
    cells = []
    for s in settings:
        got = runs.get((name, s), [])
        if not got:
            cells.append("")
            continue
        wall = statistics.median(w for w, _, _ in got)
        nodes = statistics.median(n for _, n, _ in got)
        open_ = "" if all(st == "OPTIMAL" for _, _, st in got) else ", not all proven"
        cells.append("%.2f (%d%s)" % (wall, nodes, open_))
    print("| %s | %s |" % (name, " | ".join(cells)))
PYEOF

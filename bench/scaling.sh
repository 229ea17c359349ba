#!/usr/bin/env bash
# Wall time of tarnwick over the process count: speed-up and parallel
# efficiency relative to one worker (2 processes), and the master's share of
# a core; a CSV of every run, a Markdown table and a PNG plot.
#   bench/scaling.sh [-p "2 3 5 9 15"] [-r REPEATS] [-t SECONDS] [-o DIR] [GRAPH...]
# writes DIR/scaling.csv, DIR/scaling.md and DIR/plots/scaling.png (DIR
# defaults to scaling-results in the working directory).
# A GRAPH is an instance file or n:p:seed for the generator; the default is
# the two random graphs 140:0.1:3 and 140:0.1:1. See bench/README.md.
set -euo pipefail
# shellcheck source=bench/suite-lib.sh
source "$(dirname "$0")/suite-lib.sh"

counts="2 3 5 9 15"
repeats=1
limit=3600
out=$PWD/scaling-results
graphs=()
while [ $# -gt 0 ]; do
  case $1 in
    -p) counts=${2:?}; shift 2 ;;
    -r) repeats=${2:?}; shift 2 ;;
    -t) limit=${2:?}; shift 2 ;;
    -o) out=${2:?}; shift 2 ;;
    -*) sed -n '5,10p' "$0" | sed 's/^# *//' >&2; exit 1 ;;
    *) graphs+=("$1"); shift ;;
  esac
done
[ ${#graphs[@]} -gt 0 ] || graphs=(140:0.1:3 140:0.1:1)
"$bench_root/bench/install-bench-deps.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/plots"
csv=$out/scaling.csv

# Writes GRAPH as a rudy file into the work folder and prints its name and path.
instance() {
  local name
  if [[ $1 == *:*:* ]]; then
    local n p seed
    IFS=: read -r n p seed <<<"$1"
    name="G_${n}_${p}_${seed}"
    "$bench_build/tools/tarnwick-gen" "$n" "$p" "$seed" >"$work/$name.dat"
  else
    name=$(basename "$1")
    name=${name%.*}
    "$bench_build/tools/tarnwick-convert" "$1" "$work/$name.dat"
  fi
  echo "$name $work/$name.dat"
}

echo "instance,n,m,processes,repeat,$bench_tarnwick_header,load1" >"$csv"
for graph in "${graphs[@]}"; do
  read -r name file < <(instance "$graph")
  read -r n m < <(bench_size "$file")
  for repeat in $(seq "$repeats"); do
    for processes in $counts; do
      load=$(bench_load)
      row=$(bench_tarnwick "$processes" "$limit" "$file" "$work/$name.$processes.$repeat")
      echo "$name,$n,$m,$processes,$repeat,$row,$load" >>"$csv"
      echo "bench: $name with $processes processes: $row" >&2
    done
  done
done

# Medians over the repeats; speed-up and efficiency relative to the smallest
# process count, both on the wall time and on the node rate (the trees differ
# from run to run, so the node rate separates the parallel overhead from the
# tree size).
python3 - "$csv" "$out/plots/scaling.dat" <<'EOF' >"$out/scaling.md"
import csv, statistics, sys
from collections import defaultdict
runs = defaultdict(list)
for r in csv.DictReader(open(sys.argv[1])):
    runs[(r["instance"], int(r["processes"]))].append(r)

def median(rows, key):
    values = [float(r[key]) for r in rows if r[key] != ""]
    return statistics.median(values) if values else float("nan")

# Per worker: seconds before its first node, in round trips to the master
# and after its last reply; the master's processor time per node created.
print("| instance | processes | workers | wall s | nodes | speed-up | efficiency "
      "| node-rate speed-up | node-rate efficiency | master CPU % | master CPU ms/node "
      "| all busy s | start s/worker | wait s/worker | tail s/worker | load |")
print("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- "
      "| --- | --- |")
with open(sys.argv[2], "w") as plot:
    for name in dict.fromkeys(k[0] for k in runs):
        counts = sorted(p for (i, p) in runs if i == name)
        base = runs[(name, counts[0])]
        base_workers = counts[0] - 1
        base_wall = median(base, "wall_s")
        base_rate = median(base, "nodes") / base_wall
        plot.write('"%s"\n' % name)
        for p in counts:
            rows = runs[(name, p)]
            workers = p - 1
            wall = median(rows, "wall_s")
            speedup = base_wall / wall
            rate_speedup = median(rows, "nodes") / wall / base_rate
            efficiency = speedup * base_workers / workers
            rate_efficiency = rate_speedup * base_workers / workers
            print("| %s | %d | %d | %.1f | %d | %.2f | %.0f %% | %.2f | %.0f %% | %.2f | %.2f "
                  "| %.2f | %.2f | %.2f | %.2f | %.1f |" % (
                      name, p, workers, wall, median(rows, "nodes"), speedup, 100 * efficiency,
                      rate_speedup, 100 * rate_efficiency, median(rows, "master_cpu_pct"),
                      1000 * median(rows, "master_cpu_s") / median(rows, "nodes"),
                      median(rows, "all_busy_s"), median(rows, "start_s") / workers,
                      median(rows, "wait_s") / workers, median(rows, "tail_s") / workers,
                      median(rows, "load1")))
            plot.write("%d %g %g %g %g\n" % (workers, speedup, rate_speedup,
                                               efficiency, rate_efficiency))
        plot.write("\n\n")
EOF

gnuplot <<EOF
set terminal pngcairo size 1100,480 font ",10" noenhanced
set output "$out/plots/scaling.png"
set multiplot layout 1,2 title "tarnwick: scaling over the number of workers (one master besides)"
set key left top
set xlabel "workers"
set grid
set xrange [0:*]
set ylabel "speed-up over one worker"
plot x title "ideal" with lines dashtype 2 lc "gray", \
     for [i=0:*] "$out/plots/scaling.dat" index i using 1:2 with linespoints lc i+1 pt 7 title columnheader(1) . " (wall)", \
     for [i=0:*] "$out/plots/scaling.dat" index i using 1:3 with linespoints lc i+1 pt 6 dashtype 3 title columnheader(1) . " (node rate)"
set ylabel "parallel efficiency"
set yrange [0:*]
set key left bottom
plot 0.85 title "85 %" with lines dashtype 2 lc "gray", \
     for [i=0:*] "$out/plots/scaling.dat" index i using 1:4 with linespoints lc i+1 pt 7 title columnheader(1) . " (wall)", \
     for [i=0:*] "$out/plots/scaling.dat" index i using 1:5 with linespoints lc i+1 pt 6 dashtype 3 title columnheader(1) . " (node rate)"
unset multiplot
EOF
cat "$out/scaling.md"

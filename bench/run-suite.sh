#!/usr/bin/env bash
# Runs tarnwick on a suite of instances and writes one CSV row per run; with
# --peers, cliquer and cbc solve the same instances in the same run.
#   bench/run-suite.sh [-n PROCESSES] [-t SECONDS] [-o CSV] [-s SETS] [--peers]
#                      [--pilot] [--instances DIR] [FILE...]
#   bench/run-suite.sh --markdown CSV
# See bench/README.md.
set -euo pipefail
# shellcheck source=bench/suite-lib.sh
source "$(dirname "$0")/suite-lib.sh"

usage() { bench_usage 3 6; }

# The suite table and, when the CSV has them, the peer ratios, in Markdown.
markdown() {
  python3 - "$1" <<'EOF'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))

# tarnwick's exit statuses but 0, the only one that proves the optimum.
ENDS = {"1": "refused", "2": "limit, not proven", "3": "a file not written", "4": "failed",
        "130": "stopped", "143": "stopped"}

def status(r, peer=""):
    if r[peer + "timeout"] == "yes":
        return "timeout"
    code = r[peer + "status"] if peer else r["exit_status"]
    if code == "memory":
        return "not run (memory)"
    if code == "0":
        return "ok"
    return "exit " + code + (" (" + ENDS[code] + ")" if not peer and code in ENDS else "")

def line(cells):
    print("| " + " | ".join(cells) + " |")

def table(columns, lines):
    line(columns)
    line(["---"] * len(columns))
    for cells in lines:
        line(cells)

table(["instance", "n", "m", "expected", "value", "ok", "nodes", "pruned", "max workers",
       "wall s", "status", "master CPU %", "bound share", "nodes/s", "mean node n"],
      ([r["instance"], r["n"], r["m"], r["expected"], r["value"], r["ok"], r["nodes"],
        r["pruned"], r["max_workers"], r["wall_s"], status(r), r["master_cpu_pct"],
        r["bound_share"], r["nodes_per_s"], r["mean_node_vertices"]] for r in rows))
if "cliquer_s" not in rows[0]:
    sys.exit()

def seconds(r, peer=""):
    s = status(r, peer)
    time = r[peer + "s" if peer else "wall_s"]
    return time if s == "ok" else (time + " (" + s + ")" if time else s)

# Peer time over tarnwick time; an upper bound when tarnwick was stopped, a
# lower bound when the peer was.
def ratio(r, peer):
    ours, theirs = status(r), status(r, peer)
    if ours not in ("ok", "timeout") or theirs not in ("ok", "timeout") or ours == theirs != "ok":
        return "-"
    value = "%.3g" % (float(r[peer + "s"]) / float(r["wall_s"]))
    return {"ok": "", "timeout": "> "}[theirs] + value if ours == "ok" else "< " + value

# Whether the solvers that finished found the same value, and the known one.
def agree(r):
    values = [r[key] for key, peer in (("value", ""), ("cliquer_value", "cliquer_"),
                                       ("cbc_value", "cbc_")) if status(r, peer) == "ok"]
    values += [r["expected"]] if r["expected"] else []
    return "-" if len(values) < 2 else ("yes" if len(set(values)) == 1 else "no")

print()
table(["instance", "tarnwick s", "cliquer s", "cliquer / tarnwick", "cbc s", "cbc / tarnwick",
       "values agree"],
      ([r["instance"], seconds(r), seconds(r, "cliquer_"), ratio(r, "cliquer_"),
        seconds(r, "cbc_"), ratio(r, "cbc_"), agree(r)] for r in rows))
EOF
}

processes=$(bench_cores)
limit=120
csv=/dev/stdout
sets="data random public coding"
peers=no
files=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) processes=${2:?}; shift 2 ;;
    -t) limit=${2:?}; shift 2 ;;
    -o) csv=${2:?}; shift 2 ;;
    -s) sets=${2:?}; shift 2 ;;
    --peers) peers=yes; shift ;;
    --pilot) bench_program=tarnwick-pilot; shift ;;
    --instances) bench_instances=${2:?}; shift 2 ;;
    --markdown) markdown "${2:?}"; exit ;;
    -h | --help) usage ;;
    -*) usage ;;
    *) files+=("$1"); shift ;;
  esac
done
[ "$processes" -ge 2 ] || { echo "bench: tarnwick needs at least 2 processes" >&2; exit 1; }
[ -x "$bench_build/$bench_program" ] || {
  echo "bench: $bench_build/$bench_program is missing; build it or set TARNWICK_BUILD_DIR" >&2
  exit 1
}
if [ "$peers" = yes ]; then
  "$bench_root/bench/install-bench-deps.sh"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/graphs" "$work/runs"

list() {
  local f name
  if [ ${#files[@]} -gt 0 ]; then
    for f in "${files[@]}"; do
      name=$(basename "$f")
      name=${name%.*}
      "$bench_build/tools/tarnwick-convert" "$f" "$work/graphs/$name.dat"
      # A file named after a graph of the known tables keeps its value.
      echo "$name file $work/graphs/$name.dat $(bench_expected "$name" data || true)$(bench_expected "$name" dimacs || true)"
    done
  else
    # shellcheck disable=SC2086
    bench_prepare "$work/graphs" $sets
  fi
}

# The complement of a rudy graph as DIMACS, for cliquer: its maximum cliques
# are the maximum stable sets of the graph.
complement_dimacs() {
  "$bench_build/tools/tarnwick-convert" --complement "$1" |
    awk 'NR == 1 { print "p edge", $1, $2; next } { print "e", $1, $2 }'
}

# The edge formulation as an LP file: max sum x_v, x_u + x_v <= 1, binary.
# The graphs of the suite come from the converter: the counts on the first
# line, then one edge per line.
edge_lp() {
  awk 'NR == 1 { n = $1; print "Maximize"; printf " obj:"
                 for (v = 1; v <= n; v++) printf " + x%d", v
                 print ""; print "Subject To"; next }
       { printf " e%d: x%d + x%d <= 1\n", NR - 1, $1, $2 }
       END { print "Binary"; for (v = 1; v <= n; v++) print " x" v; print "End" }' "$1"
}

run_cliquer() {
  local file=$1 base=$2
  complement_dimacs "$file" >"$base.clq"
  bench_timed "$limit" cliquer -su -q -q "$base.clq" >"$base.cliquer" 2>&1
  local value
  value=$(awk '/^size=/ { sub(/^size=/, "", $1); sub(/,$/, "", $1); print $1; exit }' "$base.cliquer")
  echo "${value},${bench_wall},${bench_status},${bench_timeout}"
}

run_cbc() {
  local file=$1 base=$2
  edge_lp "$file" >"$base.lp"
  bench_timed "$limit" cbc "$base.lp" -threads 1 -solve -quit >"$base.cbc" 2>&1
  local value=""
  if grep -q '^Result - Optimal solution found' "$base.cbc"; then
    value=$(awk '/^Objective value:/ { printf "%d", $3 + 0.5 }' "$base.cbc")
  fi
  echo "${value},${bench_wall},${bench_status},${bench_timeout}"
}

header="instance,kind,n,m,processes,expected,ok,$bench_tarnwick_header,load1"
if [ "$peers" = yes ]; then
  header+=",cliquer_value,cliquer_s,cliquer_status,cliquer_timeout"
  header+=",cbc_value,cbc_s,cbc_status,cbc_timeout"
fi
echo "$header" >"$csv"

list | while read -r name kind file expected; do
  read -r n m < <(bench_size "$file")
  base="$work/runs/$name"
  load=$(bench_load)
  if bench_fits_memory "$n" "$m" $((processes - 1)); then
    row=$(bench_tarnwick "$processes" "$limit" "$file" "$base")
  else
    # Not run: the CSV keeps the instance with the reason in place of a status.
    row=",,,,,memory,,,,,,,,,,,"
  fi
  value=${row%%,*}
  ok=""
  # Only exit status 0 proves the value; a limit (2), a stop (128 + N) or a
  # failure (4) leaves an incumbent.
  if [ -n "${expected:-}" ] && [ "$(cut -d, -f6 <<<"$row")" = 0 ]; then
    ok=no
    [ "$value" = "$expected" ] && ok=yes
  fi
  line="$name,$kind,$n,$m,$processes,${expected:-},$ok,$row,$load"
  if [ "$peers" = yes ]; then
    line+=",$(run_cliquer "$file" "$base"),$(run_cbc "$file" "$base")"
  fi
  echo "$line" >>"$csv"
  echo "bench: $name done" >&2
done

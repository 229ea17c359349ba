#!/bin/bash
# The two SDP engines side by side on the theta model, one graph at a time.
#   bench/engines.sh [BUILD_DIR] [INSTANCE_DIR] [--no-csdp]
# Graphs: G(n, p) for n in {100, 150, 200, 300} and p in {0.1, 0.3, 0.5}
# (seed 1, tarnwick-gen) and the complements of keller4, brock200_1,
# hamming8-4 and p_hat300-1 (tarnwick-convert --complement; the DIMACS files
# from INSTANCE_DIR). For each graph, under /usr/bin/time -v:
#   fo-full    the first-order engine to its full accuracy;
#   fo-floor   the first-order engine with the threshold floor(theta) + 1 -
#              1e-5 (theta from fo-full): stops once the certified bound
#              proves the floor, as a node whose bound cannot beat the best
#              stable set would;
#   csdp       CSDP to its full accuracy, skipped when its Schur complement
#              alone, 8 (1 + n + |E|)^2 bytes, exceeds 4 GB (CSDP has no
#              early stop, so its time to decide the floor is this time);
#              --no-csdp leaves CSDP out (it takes minutes on the largest).
# One line per run: "graph run value seconds iterations status rss_MB load".
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
instances=${2:-$root/instances}
with_csdp=yes
[ "${3:-}" = --no-csdp ] && with_csdp=no
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bench="$build/bench/sdp-bench"

files=()
for n in 100 150 200 300; do
  for p in 0.1 0.3 0.5; do
    "$build/tools/tarnwick-gen" "$n" "$p" 1 > "$dir/G_${n}_${p}.dat"
    files+=("$dir/G_${n}_${p}.dat")
  done
done
for name in keller4 brock200_1 hamming8-4 p_hat300-1; do
  "$build/tools/tarnwick-convert" --complement "$instances/$name.clq" "$dir/co-$name.dat"
  files+=("$dir/co-$name.dat")
done

# run LABEL FILE ARGS...: one line from sdp-bench and /usr/bin/time.
run() {
  local label=$1 file=$2
  shift 2
  /usr/bin/time -v -o "$dir/time" "$bench" "$@" "$file" > "$dir/line" 2> /dev/null
  local rss load
  rss=$(awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}' "$dir/time")
  load=$(cut -d' ' -f1 /proc/loadavg)
  read -r name _ _ value seconds iterations status < "$dir/line"
  echo "$name $label $value $seconds $iterations $status $rss $load"
}

echo "graph run value seconds iterations status rss_MB load"
for file in "${files[@]}"; do
  line=$(run fo-full "$file" --engine first-order)
  echo "$line"
  theta=$(echo "$line" | cut -d' ' -f3)
  threshold=$(awk -v t="$theta" 'BEGIN {printf "%.6f", int(t) + 1 - 1e-5}')
  run fo-floor "$file" --engine first-order --threshold "$threshold"
  read -r n m < "$file"
  if [ $with_csdp = no ]; then
    continue
  elif awk -v n="$n" -v m="$m" 'BEGIN {exit !(8 * (1 + n + m) ^ 2 <= 4e9)}'; then
    run csdp "$file" --engine csdp
  else
    echo "$(basename "$file") csdp skipped: Schur complement over 4 GB"
  fi
done

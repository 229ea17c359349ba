# Shared pieces of bench/run-suite.sh and bench/scaling.sh: where the
# programs and instances are, how an instance becomes a stable set instance
# in the rudy format, how one tarnwick job is started, bounded in time and
# measured. Sourced, not run.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_build=${TARNWICK_BUILD_DIR:-$bench_root/build}
# The program the runs start from the build folder: tarnwick or
# tarnwick-pilot (both take an instance and a prefix and write the same
# result file).
bench_program=${TARNWICK_PROGRAM:-tarnwick}
# The public benchmark graphs; the fallback is the shared folder beside the
# repository.
bench_instances=${TARNWICK_INSTANCES:-$bench_root/../shared/instances}

# Prints lines FIRST to LAST of the running script (its usage comment)
# without the comment marks and ends it with status 1.
bench_usage() {
  sed -n "$1,$2p" "$0" | sed 's/^# *//' >&2
  exit 1
}

bench_cores() {
  if command -v lscpu >/dev/null; then
    lscpu -p=Core,Socket | grep -v '^#' | sort -u | wc -l
  else
    nproc
  fi
}

# mpiexec with the Open MPI permissions for root and --oversubscribe only
# when they are needed; the array bench_launcher is set for P processes.
# Processes are not bound to cores: Open MPI binds small jobs to cores and
# larger ones to sockets, which on a shared machine would pin a job of two
# onto cores that other jobs load, and would make the process counts differ
# in more than their number.
bench_set_launcher() {
  local processes=$1
  bench_launcher=(mpiexec -n "$processes")
  if mpiexec --version 2>/dev/null | grep -q -e 'Open MPI' -e 'OpenRTE'; then
    bench_launcher+=(--bind-to none)
    if [ "$(id -u)" -eq 0 ]; then
      export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
    fi
    if [ "$processes" -gt "$(bench_cores)" ]; then
      bench_launcher+=(--oversubscribe)
    fi
  fi
}

bench_load() { cut -d' ' -f1 /proc/loadavg; }

# The known stability number of an instance, from the tables of the
# README files next to the graphs (data/README.md and the README of the
# public instances); empty when there is none.
bench_expected() {
  local name=$1 kind=$2
  case $kind in
    data)
      awk -F'|' -v f="\`$name.dat\`" '{ gsub(/ /, "", $2) } $2 == f { gsub(/ /, "", $5); print $5 }' \
        "$bench_root/data/README.md"
      ;;
    dimacs | coding)
      awk -F'|' -v g="$name" '{ gsub(/ /, "", $2) } $2 == g { gsub(/ /, "", $4); print $4 }' \
        "$bench_instances/README.md"
      ;;
  esac
}

# The coding-theory graphs of 512 words the suite makes with the generator,
# with the largest stable sets known for them (best known, not proven by a
# run of this suite).
bench_coding_graphs=(1dc.512 1et.512 1tc.512 1zc.512 2dc.512)
bench_coding_best() {
  case $1 in
    1dc.512) echo 52 ;;
    1et.512) echo 100 ;;
    1tc.512) echo 110 ;;
    1zc.512) echo 62 ;;
    2dc.512) echo 11 ;;
  esac
}

# The random graphs of the suite: G(n, p) for these n and p, seed 1.
bench_random_sizes=(50 100 150)
bench_random_densities=(0.1 0.2 0.3 0.5)

# Writes the stable set instances of the given sets (data, random, public,
# coding) as rudy files into DIR, through the converter (counts on the first
# line, then one edge per line, no loops or repeated edges) or the generator,
# and prints one line per instance:
#   name kind file expected
# A clique graph of the DIMACS collection becomes its complement; a
# coding-theory graph is converted as it is. The generated coding graphs are
# of kind coding-best: their expected value is the best known one.
bench_prepare() {
  local dir=$1
  shift
  local set f name n p kind
  for set in "$@"; do
    case $set in
      data)
        for f in "$bench_root"/data/*.dat; do
          name=$(basename "$f" .dat)
          "$bench_build/tools/tarnwick-convert" "$f" "$dir/$name.dat"
          echo "$name data $dir/$name.dat $(bench_expected "$name" data)"
        done
        ;;
      random)
        for n in "${bench_random_sizes[@]}"; do
          for p in "${bench_random_densities[@]}"; do
            name="G_${n}_${p}_1"
            "$bench_build/tools/tarnwick-gen" "$n" "$p" 1 >"$dir/$name.dat"
            echo "$name random $dir/$name.dat"
          done
        done
        ;;
      public)
        for f in "$bench_instances"/dimacs/*.clq "$bench_instances"/coding/*.dim; do
          [ -e "$f" ] || continue
          name=$(basename "$f")
          name=${name%.*}
          if [ "${f##*.}" = clq ]; then
            kind=dimacs
            "$bench_build/tools/tarnwick-convert" --complement "$f" "$dir/$name.dat"
          else
            kind=coding
            "$bench_build/tools/tarnwick-convert" "$f" "$dir/$name.dat"
          fi
          echo "$name $kind $dir/$name.dat $(bench_expected "$name" "$kind")"
        done
        ;;
      coding)
        for name in "${bench_coding_graphs[@]}"; do
          "$bench_build/tools/tarnwick-gen" --coding "${name%.*}" "${name#*.}" >"$dir/$name.dat"
          echo "$name coding-best $dir/$name.dat $(bench_coding_best "$name")"
        done
        ;;
      *)
        echo "bench: unknown instance set $set (data, random, public or coding)" >&2
        return 1
        ;;
    esac
  done
}

# Vertex and edge count from the header of a rudy file.
bench_size() { head -c 4096 "$1" | tr -s ' \t\n' '  ' | cut -d' ' -f1,2; }

# Whether the theta programs of an instance fit into memory with one per
# worker. CSDP keeps a dense Schur complement of one row per constraint (an
# edge, a vertex, the homogenising entry), so an instance with many edges
# would take every worker into the gigabytes at once; the first-order engine
# keeps some ten matrices of order n + 1 whatever the edges. The rule follows
# TARNWICK_SDP_ENGINE: CSDP's when it is csdp, the first-order engine's
# otherwise (the automatic choice gives CSDP only the small, sparse nodes).
# Refusing an instance keeps the machine alive for the other jobs on it.
bench_fits_memory() {
  local n=$1 m=$2 workers=$3
  local available
  available=$(awk '/MemAvailable/ { print $2 * 1024 }' /proc/meminfo)
  awk -v n="$n" -v m="$m" -v w="$workers" -v a="$available" -v e="${TARNWICK_SDP_ENGINE:-auto}" \
    'BEGIN { rows = e == "csdp" ? m + n + 1 : sqrt(10) * (n + 1)
             exit !(8 * rows * rows * w < 0.6 * a) }'
}

# Runs COMMAND... with a time limit of T seconds in a process group of its
# own: at the limit the whole group gets SIGTERM and, 20 seconds later,
# SIGKILL. Sets bench_wall (seconds), bench_status (exit status) and
# bench_timeout (yes or no).
bench_timed() {
  local limit=$1
  shift
  local start end
  start=$(date +%s.%N)
  bench_status=0
  timeout --kill-after=20 "$limit" "$@" </dev/null || bench_status=$?
  end=$(date +%s.%N)
  bench_wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
  bench_timeout=no
  if [ "$bench_status" -eq 124 ] || [ "$bench_status" -eq 137 ]; then
    bench_timeout=yes
  fi
}

# One tarnwick job on INSTANCE with P processes and a limit of T seconds.
# Rank 0 runs under /usr/bin/time (the rank comes from Open MPI's
# environment), which gives the master's processor time. time itself ignores
# SIGTERM: were it to die at the limit, mpiexec would kill the job before
# the master has written its interrupted result. For the same reason mpiexec
# runs in a session of its own: timeout sends SIGTERM both to its command and
# to its process group, and Open MPI's mpiexec takes a second SIGTERM that
# arrives before it has handled the first as a demand to SIGKILL the ranks at
# once; outside timeout's group it gets the signal once, passes it to the
# ranks and the master writes. Output files go to
# PREFIX_*; prints the CSV fields
#   value,nodes,pruned,max_workers,wall_s,exit_status,timeout,master_cpu_s,
#   master_cpu_pct,bound_share,upper_s,lower_s,nodes_per_s,mean_node_vertices
bench_tarnwick() {
  local processes=$1 limit=$2 instance=$3 prefix=$4
  bench_set_launcher "$processes"
  # shellcheck disable=SC2016
  local wrapper='if [ "${OMPI_COMM_WORLD_RANK:-${PMI_RANK:-0}}" = 0 ]; then
      trap "" TERM; exec /usr/bin/time -o "$0.time" -f "%U %S %e" "$@"; else exec "$@"; fi'
  bench_timed "$limit" setsid "${bench_launcher[@]}" bash -c "$wrapper" "$prefix" \
    "$bench_build/$bench_program" "$instance" "$prefix" >"$prefix.out" 2>"$prefix.err"
  python3 - "$prefix" "$processes" "$bench_wall" "$bench_status" "$bench_timeout" <<'EOF'
import json, re, sys
prefix, processes, wall, status, timeout = sys.argv[1:]
workers = int(processes) - 1
fields = dict(value="", nodes="", pruned="", max_workers="")
profile = {}
try:
    with open(prefix + "_result.json") as f:
        result = json.load(f)
    for key in fields:
        fields[key] = str(result[key])
    profile = result.get("profile", {})
    solver_wall = float(result["wall_seconds"])
except (OSError, ValueError, KeyError):
    # No result file: fall back on the console report.
    solver_wall = float(wall)
    labels = dict(value="value", nodes="b&b nodes", pruned="pruned by bound",
                  max_workers="max workers")
    text = open(prefix + ".out", errors="replace").read()
    for key, label in labels.items():
        found = re.findall(r"^" + re.escape(label) + r": (\S+)$", text, re.M)
        fields[key] = found[-1] if found else ""
cpu_s = cpu_pct = ""
try:
    user, system, elapsed = open(prefix + ".time").read().split()[-3:]
    cpu = float(user) + float(system)
    cpu_s = "%.2f" % cpu
    cpu_pct = "%.2f" % (100 * cpu / float(elapsed)) if float(elapsed) > 0 else ""
except (OSError, ValueError):
    pass
def figure(key, form="%.3f"):
    return form % profile[key] if profile.get(key) is not None else ""
upper, lower = profile.get("upper_bound_seconds"), profile.get("lower_bound_seconds")
share = ""
if upper is not None and lower is not None and solver_wall > 0 and workers > 0:
    share = "%.3f" % ((upper + lower) / (workers * solver_wall))
print(",".join([fields["value"], fields["nodes"], fields["pruned"], fields["max_workers"],
                wall, status, timeout, cpu_s, cpu_pct, share, figure("upper_bound_seconds"),
                figure("lower_bound_seconds"), figure("nodes_per_second", "%.2f"),
                figure("mean_node_vertices", "%.1f"), figure("upper_bound_computations", "%d"),
                figure("pruned_by_clique_cover", "%d"), figure("all_workers_busy_seconds"),
                figure("worker_start_seconds"), figure("worker_wait_seconds"),
                figure("worker_tail_seconds"), figure("children_kept_by_workers", "%d")]))
EOF
}

bench_tarnwick_header="value,nodes,pruned,max_workers,wall_s,exit_status,timeout,master_cpu_s,\
master_cpu_pct,bound_share,upper_s,lower_s,nodes_per_s,mean_node_vertices,upper_bound_computations,\
cover_pruned,all_busy_s,start_s,wait_s,tail_s,kept_children"

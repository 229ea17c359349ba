# Sourced by the build, test and fuzz scripts: how many jobs to run at once.
# CMAKE_BUILD_PARALLEL_LEVEL (builds) or CTEST_PARALLEL_LEVEL (tests) when
# set; otherwise the processors this process may run on. nproc follows the
# affinity mask (taskset, cpusets), but also OMP_NUM_THREADS, which only asks
# for single-threaded linear algebra and is left out here; a cgroup CPU quota
# (a container started with --cpus) lowers the count further.
usable_processors() {
  local count quota period
  count=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
  if read -r quota period 2>/dev/null < /sys/fs/cgroup/cpu.max && [[ "$quota" =~ ^[0-9]+$ ]]; then
    local allowed=$(((quota + period - 1) / period))
    if ((allowed < count)); then
      count=$allowed
    fi
  fi
  echo "$count"
}

build_jobs() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(usable_processors)}"; }

test_jobs() { echo "${CTEST_PARALLEL_LEVEL:-$(usable_processors)}"; }

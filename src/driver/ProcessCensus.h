#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

// What the master learns about the processes of the job at start-up: where
// each one runs, so that it can tell when a worker on its own node has died
// (a launcher that tears the job down then signals the master as if a stop
// were asked for), and how much memory each process can count on.
struct ProcessCensus {
  // By rank: the process id of each rank on the master's node, 0 for ranks
  // on other nodes.
  std::vector<pid_t> pidsOnMasterNode;
  // The smallest share of memory over the nodes of the job: what a node has
  // available divided by the processes of the job on it; nothing when some
  // node could not tell.
  std::optional<double> memoryPerProcessBytes;
};

// Collective: every rank calls it once after MPI_Init; only rank 0's result
// is filled in.
ProcessCensus takeProcessCensus();

// The ranks in 1..size-1 on the master's node whose process has ended or is
// a zombie.
std::vector<int> endedWorkers(const ProcessCensus& census);

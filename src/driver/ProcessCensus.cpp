#include "driver/ProcessCensus.h"

#include <mpi.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

#include "driver/MemoryAvailable.h"
#include "mpi/MpiCheck.h"

namespace {

constexpr int kMaster = 0;

// A zombie has ended but is not yet reaped by its parent.
bool hasEnded(pid_t pid) {
  if (kill(pid, 0) != 0 && errno == ESRCH) {
    return true;
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() &&
         (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

}  // namespace

ProcessCensus takeProcessCensus() {
  int rank = 0;
  int size = 0;
  CHECK_MPI(MPI_Comm_rank(MPI_COMM_WORLD, &rank));
  CHECK_MPI(MPI_Comm_size(MPI_COMM_WORLD, &size));
  MPI_Comm node = MPI_COMM_NULL;
  CHECK_MPI(MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank, MPI_INFO_NULL, &node));
  int onNode = 1;
  int nodeLeader = 0;
  CHECK_MPI(MPI_Comm_size(node, &onNode));
  // The rank in MPI_COMM_WORLD of the node's first process names the node.
  CHECK_MPI(MPI_Allreduce(&rank, &nodeLeader, 1, MPI_INT, MPI_MIN, node));
  CHECK_MPI(MPI_Comm_free(&node));

  const std::optional<double> available = memoryAvailableBytes();
  // -1 stands for "unknown" and wins the minimum.
  const double share = available ? *available / onNode : -1.0;
  double smallest = 0.0;
  CHECK_MPI(MPI_Reduce(&share, &smallest, 1, MPI_DOUBLE, MPI_MIN, kMaster, MPI_COMM_WORLD));
  const long identity[2] = {static_cast<long>(getpid()), nodeLeader};
  std::vector<long> identities(rank == kMaster ? 2 * size : 0);
  CHECK_MPI(
      MPI_Gather(identity, 2, MPI_LONG, identities.data(), 2, MPI_LONG, kMaster, MPI_COMM_WORLD));
  ProcessCensus census;
  if (rank != kMaster) {
    return census;
  }
  census.pidsOnMasterNode.assign(size, 0);
  for (int r = 0; r < size; ++r) {
    if (identities[2 * r + 1] == nodeLeader) {
      census.pidsOnMasterNode[r] = static_cast<pid_t>(identities[2 * r]);
    }
  }
  if (smallest >= 0.0) {
    census.memoryPerProcessBytes = smallest;
  }
  return census;
}

std::vector<int> endedWorkers(const ProcessCensus& census) {
  std::vector<int> ended;
  for (std::size_t r = 1; r < census.pidsOnMasterNode.size(); ++r) {
    if (census.pidsOnMasterNode[r] != 0 && hasEnded(census.pidsOnMasterNode[r])) {
      ended.push_back(static_cast<int>(r));
    }
  }
  return ended;
}

// The solver with a scripted clock and trivial bounds, for the tests of the
// master's time checks and of what it does while its workers are busy.
//
// TARNWICK_SCRIPTED_CLOCK lists clock readings in seconds, separated by
// blanks: the clock reads the first until the master has received its first
// branched reply, the second from then until the second one, and so on; the
// last one stays. So the script depends only on the search, not on how often
// anyone reads the clock. Unset, the clock stands at 0.
//
// TARNWICK_SCRIPTED_BOUND_SECONDS makes every upper-bound computation take
// that long (the worker sleeps first), for runs with slow workers.
//
// The first-fit and vertex-count bounds keep the search tree large and the
// run fast.
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "bnb/BoundComputationTrivial.h"
#include "driver/MessageTags.h"
#include "driver/Tarnwick.h"
#include "options/Options.h"
#include "run/ProcessState.h"

namespace {

std::vector<double> readings = {0.0};
std::size_t branchedReplies = 0;
double boundSeconds = 0.0;

double scriptedClock() { return readings[std::min(branchedReplies, readings.size() - 1)]; }

class SlowTrivialBound : public BoundComputationTrivial {
 public:
  using BoundComputationTrivial::getUpperBound;
  NodeBound getUpperBound(Graph* graph, int constantTerm, double pruneBelow) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(boundSeconds));
    return BoundComputationTrivial::getUpperBound(graph, constantTerm, pruneBelow);
  }
};

// The trivial bounds branch on a random vertex, seeded from the clock; a
// fixed seed makes a run with one worker repeatable to the byte.
void createTrivialBounds(const Options& /*options*/) {
  g_lbndComp = new BoundComputationTrivial();
  g_ubndComp = new SlowTrivialBound();
  std::srand(1);
}

}  // namespace

// Every receive of the driver passes through here (MPI's profiling
// interface), so the master's clock can move on with the status of each
// reply it receives.
extern "C" int MPI_Recv(void* buffer, int count, MPI_Datatype type, int source, int tag,
                        MPI_Comm comm, MPI_Status* status) {
  const int result = PMPI_Recv(buffer, count, type, source, tag, comm, status);
  int rank = -1;
  PMPI_Comm_rank(comm, &rank);
  if (result == MPI_SUCCESS && rank == 0 && tag == tags::kReplyStatus && type == MPI_INT &&
      count == 1 &&
      (*static_cast<const int*>(buffer) == protocol::kStatusBranched ||
       *static_cast<const int*>(buffer) == protocol::kStatusBranchedKeptChild)) {
    ++branchedReplies;
  }
  return result;
}

int main(int argc, char** argv) {
  if (const char* script = std::getenv("TARNWICK_SCRIPTED_CLOCK")) {
    std::vector<double> scripted;
    std::istringstream in(script);
    for (double reading = 0.0; in >> reading;) {
      scripted.push_back(reading);
    }
    if (!scripted.empty()) {
      readings = scripted;
    }
  }
  if (const char* seconds = std::getenv("TARNWICK_SCRIPTED_BOUND_SECONDS")) {
    boundSeconds = std::atof(seconds);
  }
  return runTarnwick(argc, argv, {createTrivialBounds, scriptedClock});
}

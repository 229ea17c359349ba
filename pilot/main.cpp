// The pilot program: its driver with two bundle bounds.
#include <cstring>
#include <iostream>

#include "bnb/LocalSearchLowerBound.h"
#include "bnb/ProcessState.h"
#include "bundle/BoundComputationBundle.h"
#include "conic/LinearAlgebraThreads.h"
#include "pilot/Pilot.h"

namespace {

// Two separate objects, the lower-bound one first: what one keeps from its
// last computation is never seen by the other. The rounding's sets seed a
// local search unless TARNWICK_LOCAL_SEARCH=0.
void createBundleBounds() {
  conic::useSingleThreadedLinearAlgebra();
  g_lbndComp = withLocalSearch(new BoundComputationBundle());
  g_ubndComp = new BoundComputationBundle();
  std::cout << "using bundle method" << std::endl;
}

const char* const kUsage =
    "usage: mpiexec -n P tarnwick-pilot   (P >= 2)\n\n"
    "Solves the maximum stable set problem for the file G_100_015_1.dat in the\n"
    "working directory, both bounds from the bundle method with exact subgraph\n"
    "constraints, every worker with a queue of its own. The report goes to\n"
    "standard output; there is no output file.\n\n"
    "  -h, --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  return runPilot(createBundleBounds);
}

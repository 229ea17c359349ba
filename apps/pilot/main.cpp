// The pilot program: its driver with two bundle bounds.
#include <iostream>
#include <string>
#include <vector>

#include "bnb/Params.h"
#include "bundle/BoundComputationBundle.h"
#include "bundle/ViolatedSubgraphs.h"
#include "conic/LinearAlgebraThreads.h"
#include "heuristics/LocalSearchLowerBound.h"
#include "pilot/Pilot.h"
#include "run/ProcessState.h"

namespace {

// Two separate objects, the lower-bound one first: what one keeps from its
// last computation is never seen by the other. The rounding's sets seed a
// local search unless TARNWICK_LOCAL_SEARCH=0. Subgraphs chosen where their
// constraints cut come in counts of their own, the random draw in the run
// parameters'; TARNWICK_SUBGRAPH_COUNTS (checked at start-up) sets others.
void createBundleBounds() {
  conic::useSingleThreadedLinearAlgebra();
  if (violatedSubgraphsChosen()) params.subgraphCounts = violatedChoiceCounts();
  std::string ignored;
  subgraphCountsFromEnvironment(params.subgraphCounts, ignored);
  g_lbndComp = withLocalSearch(new BoundComputationBundle());
  g_ubndComp = new BoundComputationBundle();
  std::cout << "using bundle method" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  return runPilotProgram(std::vector<std::string>(argv + 1, argv + argc), createBundleBounds);
}

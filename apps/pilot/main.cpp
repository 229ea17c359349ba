// The pilot program: its driver with two bundle bounds.
#include <iostream>
#include <string>
#include <vector>

#include "bnb/Params.h"
#include "bundle/BoundComputationBundle.h"
#include "bundle/SubgraphCounts.h"
#include "conic/LinearAlgebraThreads.h"
#include "heuristics/LocalSearchLowerBound.h"
#include "options/Options.h"
#include "pilot/Pilot.h"
#include "run/ProcessState.h"

namespace {

// Two separate objects, the lower-bound one first: what one keeps from its
// last computation is never seen by the other. The rounding's sets seed a
// local search unless the options switch it off. Subgraphs chosen where
// their constraints cut come in counts of their own, the random draw in the
// run parameters', unless the options set others.
void createBundleBounds(const Options& options) {
  conic::useSingleThreadedLinearAlgebra();
  params.subgraphCounts = subgraphCountsFor(options.bundle, params.subgraphCounts);
  g_lbndComp = withLocalSearch(new BoundComputationBundle(options.theta(), options.bundle),
                               options.localSearch);
  g_ubndComp = new BoundComputationBundle(options.theta(), options.bundle);
  std::cout << "using bundle method" << std::endl;
}

}  // namespace

int main(int argc, char** argv) { return runPilotProgram(argc, argv, createBundleBounds); }

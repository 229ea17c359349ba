// The pilot's driver over the trivial bounds with a lower bound that goes
// wrong once per process: its first call claims every vertex of a graph with
// edges as a stable set (a rounding that lost its check), every later one is
// the honest greedy. The master meets the false set at start-up, the worker
// that gets the root on its first search; a test program only.
#include <iostream>

#include "bnb/BoundComputationTrivial.h"
#include "options/Options.h"
#include "pilot/Pilot.h"
#include "run/ProcessState.h"
#include "support/FalseOnFirstCall.h"

// Its own words are ignored: it always runs the fixed instance.
int main(int /*argc*/, char** argv) {
  return runPilotProgram(1, argv, [](const Options& /*options*/) {
    g_lbndComp = new fixtures::FalseOnFirstCall<BoundComputationTrivial>();
    g_ubndComp = new BoundComputationTrivial();
    std::cout << "using trivial bounds" << std::endl;
  });
}

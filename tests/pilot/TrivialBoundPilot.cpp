// The pilot's driver over the trivial bounds (vertex count above, greedy
// below). Those bounds prune almost nothing, so even a small instance grows a
// tree of thousands of nodes: enough requests, grants and handoffs to exercise
// the keyword protocol, in a fraction of the bundle method's time. It takes
// the pilot's command line.
#include <iostream>
#include <string>
#include <vector>

#include "bnb/BoundComputationTrivial.h"
#include "options/Options.h"
#include "pilot/Pilot.h"
#include "run/ProcessState.h"

int main(int argc, char** argv) {
  return runPilotProgram(argc, argv, [](const Options& /*options*/) {
    auto* lower = new BoundComputationTrivial();
    g_lbndComp = lower;
    g_ubndComp = new BoundComputationTrivial();
    std::cout << "using trivial bounds" << std::endl;
  });
}

// The solver with a lower bound that goes wrong once per process: its first
// call claims every vertex of a graph with edges as a stable set (a rounding
// that lost its check), every later one is the honest rounding. The master
// meets the false set at start-up, each worker on its first node; a test
// program only.
#include "conic/LinearAlgebraThreads.h"
#include "driver/Tarnwick.h"
#include "options/Options.h"
#include "run/ProcessState.h"
#include "run/RunClock.h"
#include "sdp/BoundComputationTheta.h"
#include "support/FalseOnFirstCall.h"

namespace {

void createBounds(const Options& /*options*/) {
  conic::useSingleThreadedLinearAlgebra();
  g_lbndComp = new fixtures::FalseOnFirstCall<BoundComputationTheta>();
  g_ubndComp = new BoundComputationTheta();
}

}  // namespace

int main(int argc, char** argv) {
  return runTarnwick(argc, argv, {createBounds, wallClockSeconds});
}

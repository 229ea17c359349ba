// The solver program: the driver with two theta bounds and the wall clock.
#include "conic/LinearAlgebraThreads.h"
#include "driver/Tarnwick.h"
#include "heuristics/LocalSearchLowerBound.h"
#include "options/Options.h"
#include "run/ProcessState.h"
#include "run/RunClock.h"
#include "sdp/BoundComputationTheta.h"

namespace {

// Two separate objects, the lower-bound one first: what one keeps from its
// last computation is never seen by the other. The rounding's sets seed a
// local search unless the options switch it off.
void createThetaBounds(const Options& options) {
  conic::useSingleThreadedLinearAlgebra();
  g_lbndComp = withLocalSearch(new BoundComputationTheta(options.theta()), options.localSearch);
  g_ubndComp = new BoundComputationTheta(options.theta());
}

}  // namespace

int main(int argc, char** argv) {
  return runTarnwick(argc, argv, {createThetaBounds, wallClockSeconds});
}

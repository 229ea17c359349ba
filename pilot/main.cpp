// The pilot program: its driver with two bundle bounds.
#include <iostream>

#include "bnb/ProcessState.h"
#include "bundle/BoundComputationBundle.h"
#include "conic/LinearAlgebraThreads.h"
#include "pilot/Pilot.h"

namespace {

// Two separate objects, the lower-bound one first: what one keeps from its
// last computation is never seen by the other.
void createBundleBounds() {
  conic::useSingleThreadedLinearAlgebra();
  auto* lower = new BoundComputationBundle();
  g_lbndComp = lower;
  g_ubndComp = new BoundComputationBundle();
  std::cout << "using bundle method" << std::endl;
}

}  // namespace

int main() { return runPilot(createBundleBounds); }

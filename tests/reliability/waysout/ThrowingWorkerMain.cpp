// The solver on the trivial bounds, with every worker's third upper bound
// throwing std::bad_alloc, as a bound that runs out of memory does; a test
// program only.
#include <new>

#include "bnb/BoundComputationTrivial.h"
#include "driver/Tarnwick.h"
#include "options/Options.h"
#include "run/ProcessState.h"
#include "run/RunClock.h"

namespace {

constexpr int kThrowingCall = 3;

class ThrowingOnThirdBound : public BoundComputationTrivial {
 public:
  using BoundComputationTrivial::getUpperBound;
  NodeBound getUpperBound(Graph* graph, int constantTerm, double pruneBelow) override {
    if (++calls_ == kThrowingCall) {
      throw std::bad_alloc();
    }
    return BoundComputationTrivial::getUpperBound(graph, constantTerm, pruneBelow);
  }

 private:
  int calls_ = 0;
};

void createThrowingBounds(const Options& /*options*/) {
  g_lbndComp = new BoundComputationTrivial();
  g_ubndComp = new ThrowingOnThirdBound();
}

}  // namespace

int main(int argc, char** argv) {
  return runTarnwick(argc, argv, {createThrowingBounds, wallClockSeconds});
}

// The solver with a lower bound that goes wrong once per process: its first
// call claims every vertex of a graph with edges as a stable set (a rounding
// that lost its check), every later one is the honest rounding. The master
// meets the false set at start-up, each worker on its first node; a test
// program only.
#include <algorithm>
#include <utility>

#include "bnb/ProcessState.h"
#include "conic/LinearAlgebraThreads.h"
#include "driver/RunClock.h"
#include "driver/Tarnwick.h"
#include "graph/Graph.h"
#include "sdp/BoundComputationTheta.h"

namespace {

class FalseOnFirstCall : public BoundComputationTheta {
 public:
  int getLowerBound(Graph* graph, int& lowerBound, int* x) override {
    const int n = graph->numVertices;
    if (std::exchange(first_, false) && graph->numEdges > 0 && n > lowerBound) {
      lowerBound = n;
      std::fill(x, x + n, 1);
      return 0;
    }
    return BoundComputationTheta::getLowerBound(graph, lowerBound, x);
  }

 private:
  bool first_ = true;
};

void createBounds() {
  conic::useSingleThreadedLinearAlgebra();
  g_lbndComp = new FalseOnFirstCall();
  g_ubndComp = new BoundComputationTheta();
}

}  // namespace

int main(int argc, char** argv) {
  return runTarnwick(argc, argv, {createBounds, wallClockSeconds});
}

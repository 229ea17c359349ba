// The pilot's driver over the trivial bounds with a lower bound that goes
// wrong once per process: its first call claims every vertex of a graph with
// edges as a stable set (a rounding that lost its check), every later one is
// the honest greedy. The master meets the false set at start-up, the worker
// that gets the root on its first search; a test program only.
#include <algorithm>
#include <iostream>
#include <utility>

#include "bnb/BoundComputationTrivial.h"
#include "bnb/ProcessState.h"
#include "graph/Graph.h"
#include "pilot/Pilot.h"

namespace {

class FalseOnFirstCall : public BoundComputationTrivial {
 public:
  int getLowerBound(Graph* graph, int& lowerBound, int* x) override {
    const int n = graph->numVertices;
    if (std::exchange(first_, false) && graph->numEdges > 0 && n > lowerBound) {
      lowerBound = n;
      std::fill(x, x + n, 1);
      return 0;
    }
    return BoundComputationTrivial::getLowerBound(graph, lowerBound, x);
  }

 private:
  bool first_ = true;
};

}  // namespace

int main() {
  return runPilot([] {
    g_lbndComp = new FalseOnFirstCall();
    g_ubndComp = new BoundComputationTrivial();
    std::cout << "using trivial bounds" << std::endl;
  });
}

#pragma once

#include <algorithm>
#include <utility>

#include "graph/Graph.h"

namespace fixtures {

// A lower bound that goes wrong once per process: its first call on a graph
// with edges claims every vertex as a stable set (a rounding that lost its
// check), every later call is the honest bound `Honest`. For test programs
// that show the false sets are turned away.
template <typename Honest>
class FalseOnFirstCall : public Honest {
 public:
  int getLowerBound(Graph* graph, int& lowerBound, int* x) override {
    const int n = graph->numVertices;
    if (std::exchange(first_, false) && graph->numEdges > 0 && n > lowerBound) {
      lowerBound = n;
      std::fill(x, x + n, 1);
      return 0;
    }
    return Honest::getLowerBound(graph, lowerBound, x);
  }

 private:
  bool first_ = true;
};

}  // namespace fixtures

#include "bnb/BoundComputationTrivial.h"

#include <algorithm>
#include <cstdlib>

#include "graph/Graph.h"
#include "graph/GreedyStableSet.h"
#include "run/RunSeed.h"

BoundComputationTrivial::BoundComputationTrivial() { std::srand(cLibrarySeed()); }

BoundComputationTrivial::~BoundComputationTrivial() = default;

NodeBound BoundComputationTrivial::getUpperBound(Graph* graph, int /*constantTerm*/,
                                                 double /*pruneBelow*/) {
  const int n = graph->numVertices;
  return NodeBound::provenBound(n, n > 0 ? std::rand() % n + 1 : 0);
}

int BoundComputationTrivial::getLowerBound(Graph* graph, int& lowerBound, int* x) {
  std::vector<int> set = greedyStableSetInListOrder(*graph, adjacencyLists(*graph));
  if (static_cast<int>(set.size()) > lowerBound) {
    lowerBound = static_cast<int>(set.size());
    std::fill(x, x + graph->numVertices, 0);
    for (int c : set) {
      x[c - 1] = 1;
    }
  }
  return 0;
}

bool BoundComputationTrivial::isStableSet(Graph* graph, std::vector<int>* set, int v) {
  for (int c : *set) {
    for (const Edge& e : graph->edges) {
      if ((e.vertex1 == v && e.vertex2 == c) || (e.vertex1 == c && e.vertex2 == v)) {
        return false;
      }
    }
  }
  return true;
}

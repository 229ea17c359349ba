#pragma once

#include <vector>

#include "bnb/LowerBoundComputation.h"
#include "bnb/UpperBoundComputation.h"

// The simplest bounds: the vertex count above, first-fit greedy below.
class BoundComputationTrivial : public LowerBoundComputation, public UpperBoundComputation {
 public:
  BoundComputationTrivial();
  int getLowerBound(Graph* graph, int& lowerBound, int* x) override;
  ~BoundComputationTrivial() override;
  using UpperBoundComputation::getUpperBound;
  NodeBound getUpperBound(Graph* graph, int constantTerm, double pruneBelow) override;

  bool isStableSet(Graph* graph, std::vector<int>* set, int v);
};

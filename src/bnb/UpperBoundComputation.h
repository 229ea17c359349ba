#pragma once

class Graph;

class UpperBoundComputation {
 public:
  // On success (0) `bound` holds an upper bound on the stability number of
  // `graph` alone and `branchVar` the local number to branch on (0 for an
  // empty graph). On failure (-1) the caller ignores both.
  virtual int getUpperBound(Graph* graph, double& bound, int& branchVar, int constantTerm) = 0;
  virtual ~UpperBoundComputation();
};

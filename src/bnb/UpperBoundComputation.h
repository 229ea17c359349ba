#pragma once

#include <limits>

class Graph;

class UpperBoundComputation {
 public:
  // On success (0) `bound` holds an upper bound on the stability number of
  // `graph` alone and `branchVar` the local number to branch on (0 for an
  // empty graph). On failure (-1) the caller ignores both. A bound below
  // `pruneBelow` prunes the node (the caller's threshold for `graph`
  // alone): a computation may stop as soon as it proves one, and then
  // `branchVar` is of no use.
  virtual int getUpperBound(Graph* graph, double& bound, int& branchVar, int constantTerm,
                            double pruneBelow) = 0;
  // The same when no threshold is known.
  int getUpperBound(Graph* graph, double& bound, int& branchVar, int constantTerm) {
    return getUpperBound(graph, bound, branchVar, constantTerm,
                         -std::numeric_limits<double>::infinity());
  }
  // Bytes one bound of a graph with n vertices and m edges needs at its peak,
  // by the estimate of the engine that computes it; 0 for a bound whose
  // memory is not worth checking.
  virtual double memoryEstimateBytes(long long n, long long m) const;
  virtual ~UpperBoundComputation();
};

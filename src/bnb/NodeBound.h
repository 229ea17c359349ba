#pragma once

#include <limits>

// Whether an upper-bound computation proved its bound.
enum class BoundStatus {
  Proven,  // `bound` is a proven upper bound and `branchVertex` a choice
  Failed,  // nothing was proven: the caller ignores the other fields
};

// What the upper-bound computation of one node's graph returns.
struct NodeBound {
  BoundStatus status = BoundStatus::Failed;
  // An upper bound on the stability number of the graph alone (the node's
  // constant term not included). +inf proves nothing beyond what the caller
  // already knows: a computation that solves nothing for an empty graph
  // returns it, and the node keeps its bound.
  double bound = std::numeric_limits<double>::infinity();
  // The local number to branch on; 0 for an empty graph. A bound that
  // prunes the node leaves it of no use.
  int branchVertex = 0;
  // Orbital branching will add the orbit of branchVertex under the graph's
  // automorphisms here, all of whose vertices the 0-branch fixes; until then
  // a node branches on branchVertex alone.

  bool proven() const { return status == BoundStatus::Proven; }

  static NodeBound provenBound(double bound, int branchVertex) {
    return NodeBound{BoundStatus::Proven, bound, branchVertex};
  }
  static NodeBound failed() { return NodeBound{}; }
};

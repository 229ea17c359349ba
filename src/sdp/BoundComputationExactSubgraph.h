#pragma once

#include <vector>

#include "sdp/BoundComputationTheta.h"

// theta strengthened by exact subgraph constraints: for random vertex
// subsets I (orders and counts from params.subgraphCounts), the principal
// submatrix of the theta matrix on I must be a convex combination of the
// matrices s s' of the stable sets s of the subgraph induced by I.
class BoundComputationExactSubgraph : public BoundComputationTheta {
 public:
  explicit BoundComputationExactSubgraph(const ThetaSettings& settings = {});
  using UpperBoundComputation::getUpperBound;
  NodeBound getUpperBound(Graph* graph, int constantTerm, double pruneBelow) override;
  ~BoundComputationExactSubgraph() override;
  // Every stable set (the empty one first) of the subgraph induced by the
  // local numbers in `subgraph`, as 1-based positions into `subgraph`, in
  // increasing order of their bit pattern (bit 0 = last position).
  // `adjacency` is the n x n 0/1 matrix of the graph, row-major.
  virtual std::vector<std::vector<int>> getStableSets(std::vector<int>& subgraph, int* adjacency,
                                                      int n);

 protected:
  // Adds to the theta model (matrix X) the constraints of the random
  // subgraphs of `graph` drawn for params.subgraphCounts; returns how many
  // convex combinations (simplex blocks) it added.
  int stateExactSubgraphConstraints(conic::Model& model, const std::shared_ptr<conic::Variable>& X,
                                    Graph* graph);
};

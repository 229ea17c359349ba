/*
 * Builds test input for the bundle code: firstSubsets lists vertex subsets, and encode turns each
 * subgraph into one entry per list, so equal indices describe the same subgraph.
 */
#include "bundle/SubgraphEncoding.h"

#include <numeric>

#include "bundle/BoundComputationBundle.h"
#include "graph/Adjacency.h"

namespace bundletest {

int SubgraphEncoding::sumB() const { return std::accumulate(bI.begin(), bI.end(), 0); }

SubgraphEncoding encode(Graph& graph, const std::vector<std::vector<int>>& subgraphs) {
  const int n = graph.numVertices;
  std::vector<int> adjacency = adjacencyTable(graph);
  BoundComputationBundle encoder;
  SubgraphEncoding result;
  result.subgraphs = subgraphs;
  for (std::vector<int> subgraph : subgraphs) {
    const int k = static_cast<int>(subgraph.size());
    std::vector<std::vector<int>> stableSets = encoder.getStableSets(subgraph, adjacency.data(), n);
    auto matrices = encoder.getAllStableSetMatrices(stableSets, k);
    int b = 0;
    std::vector<int> flags;
    // Has to run before getMatrixD, which takes the b and flags filled here.
    encoder.getbAndyNeeded(b, flags, adjacency.data(), subgraph, n);
    result.tI.push_back(static_cast<int>(stableSets.size()));
    result.bI.push_back(b);
    result.DI.push_back(encoder.getMatrixD(b, k, flags, matrices));
    result.yNeeded.push_back(flags);
  }
  return result;
}

std::vector<std::vector<int>> firstSubsets(int n, int k, int limit) {
  std::vector<std::vector<int>> subsets;
  std::vector<int> current(k);
  std::iota(current.begin(), current.end(), 1);
  while (static_cast<int>(subsets.size()) < limit) {
    subsets.push_back(current);
    // Position i can hold at most n - k + i + 1; the rightmost one below that is raised and its
    // successors restart just above it. With n = 5, {1, 4, 5} becomes {2, 3, 4}.
    int i = k - 1;
    while (i >= 0 && current[i] == n - k + i + 1) --i;
    // The last subset is reached, so fewer than limit may be returned.
    if (i < 0) break;
    ++current[i];
    for (int j = i + 1; j < k; ++j) current[j] = current[j - 1] + 1;
  }
  return subsets;
}

}  // namespace bundletest

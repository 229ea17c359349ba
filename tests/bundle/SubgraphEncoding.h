#pragma once

#include <vector>

#include "graph/Graph.h"

namespace bundletest {

// The lists that describe the multipliers of chosen subgraphs of a graph,
// produced by the bound driver's own encoders.
struct SubgraphEncoding {
  std::vector<std::vector<int>> subgraphs;
  std::vector<int> tI;
  std::vector<int> bI;
  std::vector<std::vector<int>> yNeeded;
  std::vector<std::vector<std::vector<int>>> DI;
  int sumB() const;
};

SubgraphEncoding encode(Graph& graph, const std::vector<std::vector<int>>& subgraphs);

// Every k-subset of 1..n in lexicographic order, the first `limit` of them.
std::vector<std::vector<int>> firstSubsets(int n, int k, int limit);

}  // namespace bundletest

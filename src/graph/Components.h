#pragma once

#include <vector>

#include "graph/Graph.h"

// The connected components of `graph`, each as its local numbers in
// increasing order, the components ordered by their lowest vertex.
std::vector<std::vector<int>> connectedComponents(const Graph& graph);

// The subgraph of `graph` induced by `localNumbers` (increasing): its vertex
// i + 1 is the vertex localNumbers[i] of `graph`, with the same global
// number, and its edges keep their order in `graph`.
Graph inducedSubgraph(const Graph& graph, const std::vector<int>& localNumbers);

#pragma once

#include <vector>

#include "graph/Graph.h"

// The greedy stable sets as first written, rescanning the edge list for every
// vertex taken: the reference the fast versions must match set for set.
namespace reference {

// Repeatedly the first vertex of the remaining list whose value
// (values[localNumber - 1]) no later one exceeds, then its neighbours out.
std::vector<int> roundingByValue(const Graph& graph, const std::vector<float>& values);

// Every vertex in list order that no edge joins to a vertex taken before it.
std::vector<int> firstFit(const Graph& graph);

}  // namespace reference

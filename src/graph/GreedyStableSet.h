#pragma once

#include <vector>

#include "graph/Adjacency.h"

class Graph;

// Greedy maximal stable sets of a graph, in O(n log n + m) on its adjacency
// lists. Both return local numbers in the order taken.

// Rounding of per-vertex values (values[v - 1] for local number v): takes the
// remaining vertex of largest value, the first in the vertex list among equal
// values, drops it and its neighbours, and repeats. A NaN value is taken only
// when its vertex is the first one left in the list (a plain scan for the
// largest value starting from that vertex stops at it).
std::vector<int> greedyStableSetByValue(const Graph& graph, const AdjacencyLists& adjacency,
                                        const std::vector<float>& values);

// First fit: every vertex in list order that has no neighbour taken before it.
std::vector<int> greedyStableSetInListOrder(const Graph& graph, const AdjacencyLists& adjacency);

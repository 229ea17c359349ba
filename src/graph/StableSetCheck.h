#pragma once

#include <vector>

#include "graph/VertexAndEdge.h"

// True when `x` is the 0/1 indicator (x[v - 1] for vertex v) of a stable set
// of `size` vertices of the graph with these edges (global numbers): no entry
// other than 0 and 1, exactly `size` ones, no edge with both ends in the set.
// A loop constrains no stable set, as everywhere in the search.
bool isStableSetIndicator(const std::vector<Edge>& edges, const std::vector<int>& x, int size);

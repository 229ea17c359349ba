#pragma once

#include <optional>
#include <vector>

#include "graph/Graph.h"

// Exact maximum stable set of a small graph (at most kSmallStableSetVertices
// vertices) by branch and bound over 64-bit masks, with a greedy clique cover
// of the candidates as bound. Gives up after `searchBudget` search nodes and
// returns nothing then, so that a hard graph costs a bounded time; a result
// is always a maximum stable set (local numbers, increasing).
constexpr int kSmallStableSetVertices = 64;
std::optional<std::vector<int>> smallMaximumStableSet(const Graph& graph, long searchBudget);

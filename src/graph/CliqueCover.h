#pragma once

#include <vector>

#include "graph/Graph.h"

// A partition of the vertices of `graph` into cliques (local numbers, each
// clique increasing, the cliques in the order they were opened). No stable
// set meets a clique twice, so the number of cliques bounds the stability
// number from above. Greedy, in a DSATUR order on the complement: the next
// vertex is the one that fits the fewest open cliques (ties: fewest
// neighbours, then lowest number) and joins the first clique it fits.
std::vector<std::vector<int>> greedyCliqueCover(const Graph& graph);

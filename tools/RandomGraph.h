#pragma once

#include <cstdint>
#include <vector>

#include "RudyFormat.h"  // writeRudy, which the users of the generated graphs need
#include "graph/VertexAndEdge.h"

// G(n, p): every pair u < v, taken in lexicographic order, becomes an edge
// when the next output of std::mt19937(seed), divided by 2^32, is below p.
// Only the generator's raw 32-bit outputs are used, so a seed gives the same
// graph with every standard library.
std::vector<Edge> randomEdges(int n, double p, std::uint32_t seed);

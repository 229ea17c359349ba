#pragma once

#include <ostream>
#include <vector>

#include "graph/VertexAndEdge.h"

// Writing instances in the rudy format: "n m", then "u v 1" per edge.
void writeRudy(std::ostream& out, int n, const std::vector<Edge>& edges);

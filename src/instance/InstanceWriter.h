#pragma once

#include <ostream>
#include <vector>

#include "graph/VertexAndEdge.h"
#include "instance/InstanceReader.h"

// Writes the simple graph on the vertices 1..n with the edges `simple` (each
// once, smaller endpoint first, as simpleEdges gives them) in `format`, so
// that the reader gives the same graph back: rudy "n m" and "u v 1" lines,
// DIMACS "p edge n m" and "e u v" lines, an edge list of "u v" lines after a
// "#" comment with the counts (1-based; vertices above the largest endpoint
// are not in such a file), METIS "n m" after a "%" comment and one neighbour list per
// vertex, or
// a symmetric Matrix Market pattern of the lower triangle.
void writeInstance(std::ostream& out, InstanceFormat format, int n,
                   const std::vector<Edge>& simple);

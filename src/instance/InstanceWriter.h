#pragma once

#include <ostream>
#include <vector>

#include "graph/VertexAndEdge.h"
#include "instance/InstanceReader.h"

// Writes the simple graph on the vertices 1..n with the edges `simple` (each
// once, smaller endpoint first, as simpleEdges gives them) in `format`, so
// that the reader gives the same graph back: rudy "n m" and "u v 1" lines,
// DIMACS "p edge n m" and "e u v" lines, an edge list of "u v" lines
// (1-based) after the comment "# n vertices, m edges", from which the reader
// takes the vertices above the largest endpoint, METIS "n m" after a "%"
// comment and one neighbour list per vertex, or a symmetric Matrix Market
// pattern of the lower triangle.
void writeInstance(std::ostream& out, InstanceFormat format, int n,
                   const std::vector<Edge>& simple);

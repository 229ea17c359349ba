#pragma once

#include <ostream>
#include <vector>

#include "graph/Structures.h"

// Writing instances in the rudy format: "n m", then "u v 1" per edge.
void writeRudy(std::ostream& out, int n, const std::vector<Edge>& edges);

// The edges as a simple graph: each edge once with the smaller endpoint
// first, in increasing order, loops dropped.
std::vector<Edge> simpleEdges(std::vector<Edge> edges);

// Number of edges of the complement of a simple graph with n vertices and
// `simpleEdgeCount` edges.
long long complementEdgeCount(int n, long long simpleEdgeCount);

// Writes the complement of the simple graph (as returned by simpleEdges):
// every pair u < v that is not an edge, in increasing order. Streams the
// pairs, so its memory does not grow with the output.
void writeRudyComplement(std::ostream& out, int n, const std::vector<Edge>& simple);

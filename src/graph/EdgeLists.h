#pragma once

#include <vector>

#include "graph/VertexAndEdge.h"

// The edges as a simple graph: each edge once with the smaller endpoint
// first, in increasing order, loops dropped.
std::vector<Edge> simpleEdges(std::vector<Edge> edges);

// Number of edges of the complement of a simple graph with n vertices and
// `simpleEdgeCount` edges.
long long complementEdgeCount(int n, long long simpleEdgeCount);

// The complement of the simple graph `simple` (as simpleEdges returns it) on
// the vertices 1..n: every pair u < v that is not an edge, in increasing
// order.
std::vector<Edge> complementEdges(int n, const std::vector<Edge>& simple);

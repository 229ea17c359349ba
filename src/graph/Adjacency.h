#pragma once

#include <vector>

#include "graph/VertexAndEdge.h"

class Graph;

// The n x n 0/1 adjacency table of `graph` by local numbers, row-major: entry
// (u - 1) * n + (v - 1) is 1 when u and v are adjacent. A loop (v, v) is no
// constraint on a stable set, so the diagonal stays 0.
std::vector<int> adjacencyTable(const Graph& graph);

// Neighbour lists by local number, 0-based (vertex v is index v - 1), each
// list increasing and without repeats; loops are left out. Built in
// O(n + m log(max degree)), in place, for the code that must not scan the edge
// list per vertex.
struct AdjacencyLists {
  std::vector<int> offsets;     // n + 1 entries; v's list is [offsets[v], offsets[v + 1])
  std::vector<int> neighbours;  // 0-based vertex indices

  int vertexCount() const { return static_cast<int>(offsets.size()) - 1; }
  const int* begin(int v) const { return neighbours.data() + offsets[v]; }
  const int* end(int v) const { return neighbours.data() + offsets[v + 1]; }
};

// std::invalid_argument when an edge names no vertex 1..n.
AdjacencyLists adjacencyLists(const Graph& graph);
// The same for the vertices 1..numVertices and `edges`.
AdjacencyLists adjacencyLists(int numVertices, const std::vector<Edge>& edges);

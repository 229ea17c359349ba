#pragma once

#include <vector>

class Graph;

// The n x n 0/1 adjacency table of `graph` by local numbers, row-major: entry
// (u - 1) * n + (v - 1) is 1 when u and v are adjacent. A loop (v, v) is no
// constraint on a stable set, so the diagonal stays 0.
std::vector<int> adjacencyTable(const Graph& graph);

#include "graph/Adjacency.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "graph/Graph.h"

std::vector<int> adjacencyTable(const Graph& graph) {
  const std::size_t n = static_cast<std::size_t>(graph.numVertices);
  std::vector<int> table(n * n, 0);
  for (const Edge& e : graph.edges) {
    if (e.vertex1 == e.vertex2) continue;
    table[(e.vertex1 - 1) * n + (e.vertex2 - 1)] = 1;
    table[(e.vertex2 - 1) * n + (e.vertex1 - 1)] = 1;
  }
  return table;
}

AdjacencyLists adjacencyLists(const Graph& graph) {
  return adjacencyLists(graph.numVertices, graph.edges);
}

AdjacencyLists adjacencyLists(int numVertices, const std::vector<Edge>& edges) {
  const int n = numVertices;
  for (const Edge& e : edges) {
    if (e.vertex1 < 1 || e.vertex1 > n || e.vertex2 < 1 || e.vertex2 > n) {
      throw std::invalid_argument("edge (" + std::to_string(e.vertex1) + ", " +
                                  std::to_string(e.vertex2) + ") names no vertex of 1.." +
                                  std::to_string(n));
    }
  }
  std::vector<int> offsets(n + 1, 0);
  for (const Edge& e : edges) {
    if (e.vertex1 == e.vertex2) continue;
    ++offsets[e.vertex1];
    ++offsets[e.vertex2];
  }
  for (int v = 0; v < n; ++v) offsets[v + 1] += offsets[v];
  AdjacencyLists lists;
  lists.neighbours.resize(offsets[n]);
  std::vector<int> fill(offsets.begin(), offsets.end() - 1);
  for (const Edge& e : edges) {
    if (e.vertex1 == e.vertex2) continue;
    lists.neighbours[fill[e.vertex1 - 1]++] = e.vertex2 - 1;
    lists.neighbours[fill[e.vertex2 - 1]++] = e.vertex1 - 1;
  }
  // Sorted, repeated edges stand next to each other; keep one of each.
  for (int v = 0; v < n; ++v)
    std::sort(lists.neighbours.begin() + offsets[v], lists.neighbours.begin() + offsets[v + 1]);
  lists.offsets.assign(n + 1, 0);
  int write = 0;
  for (int v = 0; v < n; ++v) {
    lists.offsets[v] = write;
    for (int i = offsets[v]; i < offsets[v + 1]; ++i)
      if (write == lists.offsets[v] || lists.neighbours[write - 1] != lists.neighbours[i])
        lists.neighbours[write++] = lists.neighbours[i];
  }
  lists.offsets[n] = write;
  lists.neighbours.resize(write);
  return lists;
}

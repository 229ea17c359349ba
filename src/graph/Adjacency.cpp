#include "graph/Adjacency.h"

#include <cstddef>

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

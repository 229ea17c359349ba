#include "graph/Adjacency.h"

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
  const int n = graph.numVertices;
  for (const Edge& e : graph.edges) {
    if (e.vertex1 < 1 || e.vertex1 > n || e.vertex2 < 1 || e.vertex2 > n) {
      throw std::invalid_argument("edge (" + std::to_string(e.vertex1) + ", " +
                                  std::to_string(e.vertex2) + ") names no vertex of 1.." +
                                  std::to_string(n));
    }
  }
  std::vector<int> offsets(n + 1, 0);
  for (const Edge& e : graph.edges) {
    if (e.vertex1 == e.vertex2) continue;
    ++offsets[e.vertex1];
    ++offsets[e.vertex2];
  }
  for (int v = 0; v < n; ++v) offsets[v + 1] += offsets[v];
  // Lists in edge order first; writing them out again vertex by vertex (each
  // u into the lists of its neighbours) sorts every list without a sort.
  std::vector<int> inEdgeOrder(offsets[n]);
  std::vector<int> fill(offsets.begin(), offsets.end() - 1);
  for (const Edge& e : graph.edges) {
    if (e.vertex1 == e.vertex2) continue;
    inEdgeOrder[fill[e.vertex1 - 1]++] = e.vertex2 - 1;
    inEdgeOrder[fill[e.vertex2 - 1]++] = e.vertex1 - 1;
  }
  AdjacencyLists lists;
  lists.neighbours.resize(offsets[n]);
  fill.assign(offsets.begin(), offsets.end() - 1);
  for (int u = 0; u < n; ++u)
    for (int i = offsets[u]; i < offsets[u + 1]; ++i) lists.neighbours[fill[inEdgeOrder[i]]++] = u;
  inEdgeOrder = std::vector<int>();
  // Repeated edges are now next to each other; keep one of each.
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

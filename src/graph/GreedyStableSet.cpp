#include "graph/GreedyStableSet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "graph/Graph.h"

std::vector<int> greedyStableSetByValue(const Graph& graph, const AdjacencyLists& adjacency,
                                        const std::vector<float>& values) {
  const std::vector<Vertex>& vertices = graph.vertices;
  const std::size_t count = vertices.size();
  auto valueAt = [&](std::size_t position) { return values[vertices[position].localNumber - 1]; };
  // Positions by decreasing value, list order among equals: the remaining
  // vertex of largest value is the first of this order not yet removed.
  std::vector<std::size_t> byValue;
  for (std::size_t position = 0; position < count; ++position)
    if (!std::isnan(valueAt(position))) byValue.push_back(position);
  std::stable_sort(byValue.begin(), byValue.end(),
                   [&](std::size_t a, std::size_t b) { return valueAt(a) > valueAt(b); });
  std::vector<std::size_t> positionOf(adjacency.vertexCount(), count);
  for (std::size_t position = 0; position < count; ++position)
    positionOf[vertices[position].localNumber - 1] = position;

  std::vector<char> removed(count, 0);
  std::vector<int> stableSet;
  std::size_t firstLeft = 0;
  std::size_t nextByValue = 0;
  while (true) {
    while (firstLeft < count && removed[firstLeft]) ++firstLeft;
    if (firstLeft == count) break;
    std::size_t pick = firstLeft;
    if (!std::isnan(valueAt(firstLeft))) {
      while (removed[byValue[nextByValue]]) ++nextByValue;
      pick = byValue[nextByValue];
    }
    removed[pick] = 1;
    const int picked = vertices[pick].localNumber;
    stableSet.push_back(picked);
    for (const int* w = adjacency.begin(picked - 1); w != adjacency.end(picked - 1); ++w)
      if (positionOf[*w] < count) removed[positionOf[*w]] = 1;
  }
  return stableSet;
}

std::vector<int> greedyStableSetInListOrder(const Graph& graph, const AdjacencyLists& adjacency) {
  std::vector<char> taken(adjacency.vertexCount(), 0);
  std::vector<int> stableSet;
  for (const Vertex& vertex : graph.vertices) {
    const int v = vertex.localNumber - 1;
    if (std::none_of(adjacency.begin(v), adjacency.end(v), [&](int w) { return taken[w]; })) {
      taken[v] = 1;
      stableSet.push_back(vertex.localNumber);
    }
  }
  return stableSet;
}

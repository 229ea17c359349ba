/*
 * Builds stable sets greedily from a plain edge list and returns local numbers in the order taken.
 * One function shrinks copies of the vertex and edge lists, so that what remains has no neighbour
 * in the set; the other leaves the graph alone and tests each vertex against the set so far.
 */
#include "support/ReferenceRounding.h"

#include <algorithm>

namespace reference {

std::vector<int> roundingByValue(const Graph& graph, const std::vector<float>& values) {
  std::vector<Vertex> vertices = graph.vertices;
  std::vector<Edge> edges = graph.edges;
  std::vector<int> stableSet;
  auto value = [&](const Vertex& u) { return values[u.localNumber - 1]; };
  auto removeEdgesAt = [&edges](int u, std::vector<int>* others) {
    auto kept = std::remove_if(edges.begin(), edges.end(), [&](const Edge& e) {
      if (e.vertex1 != u && e.vertex2 != u) return false;
      if (others) others->push_back(e.vertex1 == u ? e.vertex2 : e.vertex1);
      return true;
    });
    edges.erase(kept, edges.end());
  };
  while (!vertices.empty()) {
    std::size_t pick = 0;
    // The strict comparison keeps the first of equal values: 0.5, 0.7, 0.7 picks index 1.
    for (std::size_t i = 1; i < vertices.size(); ++i)
      if (value(vertices[i]) > value(vertices[pick])) pick = i;
    int picked = vertices[pick].localNumber;
    vertices.erase(vertices.begin() + pick);
    stableSet.push_back(picked);
    std::vector<int> neighbours;
    removeEdgesAt(picked, &neighbours);
    for (int u : neighbours) {
      removeEdgesAt(u, nullptr);
      // The search can fail: a neighbour joined to the picked vertex by two parallel edges is
      // listed twice and is already gone the second time.
      auto it = std::find_if(vertices.begin(), vertices.end(),
                             [u](const Vertex& w) { return w.localNumber == u; });
      if (it != vertices.end()) vertices.erase(it);
    }
  }
  return stableSet;
}

std::vector<int> firstFit(const Graph& graph) {
  std::vector<int> set;
  for (const Vertex& v : graph.vertices) {
    bool free = true;
    for (int c : set)
      for (const Edge& e : graph.edges)
        if ((e.vertex1 == v.localNumber && e.vertex2 == c) ||
            (e.vertex1 == c && e.vertex2 == v.localNumber))
          free = false;
    if (free) set.push_back(v.localNumber);
  }
  return set;
}

}  // namespace reference

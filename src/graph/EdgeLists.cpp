#include "graph/EdgeLists.h"

#include <algorithm>
#include <tuple>

namespace {

bool lexicographicLess(const Edge& a, const Edge& b) {
  return std::tie(a.vertex1, a.vertex2) < std::tie(b.vertex1, b.vertex2);
}

bool sameEdge(const Edge& a, const Edge& b) {
  return a.vertex1 == b.vertex1 && a.vertex2 == b.vertex2;
}

}  // namespace

std::vector<Edge> simpleEdges(std::vector<Edge> edges) {
  for (Edge& e : edges) e = {std::min(e.vertex1, e.vertex2), std::max(e.vertex1, e.vertex2)};
  edges.erase(std::remove_if(edges.begin(), edges.end(),
                             [](const Edge& e) { return e.vertex1 == e.vertex2; }),
              edges.end());
  std::sort(edges.begin(), edges.end(), lexicographicLess);
  edges.erase(std::unique(edges.begin(), edges.end(), sameEdge), edges.end());
  return edges;
}

long long complementEdgeCount(int n, long long simpleEdgeCount) {
  return static_cast<long long>(n) * (n - 1) / 2 - simpleEdgeCount;
}

std::vector<Edge> complementEdges(int n, const std::vector<Edge>& simple) {
  std::vector<Edge> complement;
  complement.reserve(
      static_cast<std::size_t>(complementEdgeCount(n, static_cast<long long>(simple.size()))));
  auto next = simple.begin();
  for (int u = 1; u <= n; ++u) {
    for (int v = u + 1; v <= n; ++v) {
      if (next != simple.end() && next->vertex1 == u && next->vertex2 == v) {
        ++next;
      } else {
        complement.push_back({u, v});
      }
    }
  }
  return complement;
}

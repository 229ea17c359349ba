#include "RudyFormat.h"

#include <algorithm>
#include <tuple>

namespace {

void writeHeader(std::ostream& out, int n, long long m) { out << n << " " << m << "\n"; }

void writeEdge(std::ostream& out, int u, int v) { out << u << " " << v << " 1\n"; }

bool lexicographicLess(const Edge& a, const Edge& b) {
  return std::tie(a.vertex1, a.vertex2) < std::tie(b.vertex1, b.vertex2);
}

bool sameEdge(const Edge& a, const Edge& b) {
  return a.vertex1 == b.vertex1 && a.vertex2 == b.vertex2;
}

}  // namespace

void writeRudy(std::ostream& out, int n, const std::vector<Edge>& edges) {
  writeHeader(out, n, static_cast<long long>(edges.size()));
  for (const Edge& e : edges) writeEdge(out, e.vertex1, e.vertex2);
}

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

void writeRudyComplement(std::ostream& out, int n, const std::vector<Edge>& simple) {
  writeHeader(out, n, complementEdgeCount(n, static_cast<long long>(simple.size())));
  auto next = simple.begin();
  for (int u = 1; u <= n; ++u) {
    for (int v = u + 1; v <= n; ++v) {
      if (next != simple.end() && next->vertex1 == u && next->vertex2 == v) {
        ++next;
      } else {
        writeEdge(out, u, v);
      }
    }
  }
}

#include "RudyFormat.h"

namespace {

void writeHeader(std::ostream& out, int n, long long m) { out << n << " " << m << "\n"; }

void writeEdge(std::ostream& out, int u, int v) { out << u << " " << v << " 1\n"; }

}  // namespace

void writeRudy(std::ostream& out, int n, const std::vector<Edge>& edges) {
  writeHeader(out, n, static_cast<long long>(edges.size()));
  for (const Edge& e : edges) writeEdge(out, e.vertex1, e.vertex2);
}

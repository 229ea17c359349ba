#include "instance/InstanceWriter.h"

#include <string>

namespace {

void writeNeighbourLists(std::ostream& out, int n, const std::vector<Edge>& simple) {
  std::vector<std::vector<int>> neighbours(n + 1);
  for (const Edge& e : simple) {
    neighbours[e.vertex1].push_back(e.vertex2);
    neighbours[e.vertex2].push_back(e.vertex1);
  }
  for (int v = 1; v <= n; ++v) {
    std::string line;
    for (int u : neighbours[v]) line += (line.empty() ? "" : " ") + std::to_string(u);
    out << line << "\n";
  }
}

}  // namespace

void writeInstance(std::ostream& out, InstanceFormat format, int n,
                   const std::vector<Edge>& simple) {
  const std::size_t m = simple.size();
  switch (format) {
    case InstanceFormat::Rudy:
      out << n << " " << m << "\n";
      for (const Edge& e : simple) out << e.vertex1 << " " << e.vertex2 << " 1\n";
      return;
    case InstanceFormat::Dimacs:
      out << "p edge " << n << " " << m << "\n";
      for (const Edge& e : simple) out << "e " << e.vertex1 << " " << e.vertex2 << "\n";
      return;
    case InstanceFormat::EdgeList:
      out << "# " << n << " vertices, " << m << " edges\n";
      for (const Edge& e : simple) out << e.vertex1 << " " << e.vertex2 << "\n";
      return;
    case InstanceFormat::Metis:
      // The comment lets the reader tell the file from rudy.
      out << "% METIS graph, " << n << " vertices\n" << n << " " << m << "\n";
      writeNeighbourLists(out, n, simple);
      return;
    case InstanceFormat::MatrixMarket:
      out << "%%MatrixMarket matrix coordinate pattern symmetric\n"
          << n << " " << n << " " << m << "\n";
      for (const Edge& e : simple) out << e.vertex2 << " " << e.vertex1 << "\n";
      return;
  }
}

#include "RandomGraph.h"

#include <random>

std::vector<Edge> randomEdges(int n, double p, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<Edge> edges;
  for (int u = 1; u <= n; ++u) {
    for (int v = u + 1; v <= n; ++v) {
      if (generator() / 4294967296.0 < p) {
        edges.push_back({u, v});
      }
    }
  }
  return edges;
}

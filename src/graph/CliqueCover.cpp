#include "graph/CliqueCover.h"

#include <algorithm>
#include <cstdint>

#include "graph/AdjacencyBits.h"

namespace {

int degreeOf(const AdjacencyBits& adjacency, int v) {
  int degree = 0;
  const std::uint64_t* row = adjacency.row(v);
  for (int k = 0; k < adjacency.words(); ++k) {
    degree += __builtin_popcountll(row[k]);
  }
  return degree;
}

}  // namespace

std::vector<std::vector<int>> greedyCliqueCover(const Graph& graph) {
  const AdjacencyBits adjacency(graph);
  const int n = adjacency.size();
  std::vector<int> degree(n);
  for (int v = 0; v < n; ++v) {
    degree[v] = degreeOf(adjacency, v);
  }
  // fits[c]: the uncovered vertices adjacent to every member of clique c.
  std::vector<VertexBits> fits;
  std::vector<std::vector<int>> cliques;
  // blocked[v]: the open cliques v does not fit (its saturation).
  std::vector<int> blocked(n, 0);
  std::vector<bool> covered(n, false);
  for (int step = 0; step < n; ++step) {
    int next = -1;
    for (int v = 0; v < n; ++v) {
      if (covered[v]) {
        continue;
      }
      if (next < 0 || blocked[v] > blocked[next] ||
          (blocked[v] == blocked[next] && degree[v] < degree[next])) {
        next = v;
      }
    }
    covered[next] = true;
    std::size_t c = 0;
    while (c < fits.size() && !fits[c].contains(next)) {
      ++c;
    }
    if (c == fits.size()) {
      // A new clique: every other uncovered vertex fits it for now, and all
      // of them now have one more open clique they might not fit.
      fits.emplace_back(n);
      cliques.emplace_back();
      VertexBits& open = fits.back();
      const std::uint64_t* row = adjacency.row(next);
      for (int v = 0; v < n; ++v) {
        if (!covered[v]) {
          open.insert(v);
        }
      }
      for (int k = 0; k < adjacency.words(); ++k) {
        open.words()[k] &= row[k];
      }
      for (int v = 0; v < n; ++v) {
        if (!covered[v] && !open.contains(v)) {
          ++blocked[v];
        }
      }
    } else {
      // The vertices that fitted clique c but are not adjacent to `next`
      // no longer fit it.
      std::vector<std::uint64_t>& words = fits[c].words();
      const std::uint64_t* row = adjacency.row(next);
      for (int k = 0; k < adjacency.words(); ++k) {
        std::uint64_t lost = words[k] & ~row[k];
        words[k] &= row[k];
        while (lost != 0) {
          const int v = k * 64 + __builtin_ctzll(lost);
          lost &= lost - 1;
          if (v != next) {
            ++blocked[v];
          }
        }
      }
    }
    fits[c].erase(next);
    cliques[c].push_back(next + 1);
  }
  for (std::vector<int>& clique : cliques) {
    std::sort(clique.begin(), clique.end());
  }
  return cliques;
}

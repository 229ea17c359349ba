#include "graph/SmallStableSet.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using Mask = std::uint64_t;

Mask bit(int v) { return Mask{1} << v; }

class SmallSearch {
 public:
  SmallSearch(const Graph& graph, long budget) : budget_(budget) {
    adjacency_.assign(graph.numVertices, 0);
    for (const Edge& e : graph.edges) {
      const int u = e.vertex1 - 1;
      const int v = e.vertex2 - 1;
      if (u != v) {
        adjacency_[u] |= bit(v);
        adjacency_[v] |= bit(u);
      }
    }
  }

  bool run() {
    const int n = static_cast<int>(adjacency_.size());
    const Mask all = n == 64 ? ~Mask{0} : bit(n) - 1;
    expand(all, 0, 0);
    return !gaveUp_;
  }

  Mask best() const { return best_; }

 private:
  // Candidates `candidates`, each non-adjacent to every vertex of `chosen`.
  // The candidates are covered by cliques greedily; a vertex of clique k can
  // reach at most size + k, so the vertices are tried from the last clique
  // back and the search stops once that cannot beat the best.
  void expand(Mask candidates, int size, Mask chosen) {
    if (++nodes_ > budget_) {
      gaveUp_ = true;
      return;
    }
    int order[64];
    int cliqueOf[64];
    int count = 0;
    int cliques = 0;
    for (Mask uncovered = candidates; uncovered != 0;) {
      ++cliques;
      for (Mask fits = uncovered; fits != 0;) {
        const int v = __builtin_ctzll(fits);
        fits &= adjacency_[v];
        uncovered &= ~bit(v);
        order[count] = v;
        cliqueOf[count] = cliques;
        ++count;
      }
    }
    for (int i = count - 1; i >= 0; --i) {
      if (size + cliqueOf[i] <= bestSize_) {
        return;
      }
      const int v = order[i];
      const Mask rest = candidates & ~adjacency_[v] & ~bit(v);
      if (rest == 0) {
        if (size + 1 > bestSize_) {
          bestSize_ = size + 1;
          best_ = chosen | bit(v);
        }
      } else {
        expand(rest, size + 1, chosen | bit(v));
        if (gaveUp_) {
          return;
        }
      }
      candidates &= ~bit(v);
    }
  }

  std::vector<Mask> adjacency_;
  long budget_;
  long nodes_ = 0;
  bool gaveUp_ = false;
  int bestSize_ = 0;
  Mask best_ = 0;
};

}  // namespace

std::optional<std::vector<int>> smallMaximumStableSet(const Graph& graph, long searchBudget) {
  if (graph.numVertices > kSmallStableSetVertices) {
    throw std::invalid_argument("graph must have at most " +
                                std::to_string(kSmallStableSetVertices) + " vertices, has " +
                                std::to_string(graph.numVertices));
  }
  SmallSearch search(graph, searchBudget);
  if (!search.run()) {
    return std::nullopt;
  }
  std::vector<int> set;
  for (int v = 0; v < graph.numVertices; ++v) {
    if ((search.best() >> v) & 1U) {
      set.push_back(v + 1);
    }
  }
  return set;
}

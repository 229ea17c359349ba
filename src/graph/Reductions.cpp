#include "graph/Reductions.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "graph/AdjacencyBits.h"

namespace {

// The rules over bit rows; `alive` holds the vertices neither taken nor
// deleted. A vertex is looked at again whenever one of its neighbours goes,
// since only then can one of the rules start to apply around it.
class Reducer {
 public:
  explicit Reducer(const Graph& graph)
      : adjacency_(graph), alive_(graph.numVertices, true), queued_(graph.numVertices, true) {
    for (int v = 0; v < adjacency_.size(); ++v) {
      work_.push_back(v);
    }
  }

  ReducedVertices run() {
    while (!work_.empty()) {
      const int v = work_.front();
      work_.pop_front();
      queued_[v] = false;
      if (alive_.contains(v)) {
        examine(v);
      }
    }
    ReducedVertices result;
    result.taken = taken_;
    for (int v = 0; v < adjacency_.size(); ++v) {
      if (alive_.contains(v)) {
        result.kept.push_back(v + 1);
      }
    }
    std::sort(result.taken.begin(), result.taken.end());
    return result;
  }

 private:
  void examine(int v) {
    const std::vector<int> neighbours = aliveNeighbours(v);
    if (isClique(neighbours)) {
      for (int u : neighbours) {
        remove(u);
      }
      alive_.erase(v);
      taken_.push_back(v + 1);
      return;
    }
    // v dominates each neighbour w with N[v] inside N[w]: w goes.
    for (int w : neighbours) {
      if (alive_.contains(w) && closedNeighbourhoodInside(v, w)) {
        remove(w);
      }
    }
  }

  std::vector<int> aliveNeighbours(int v) const {
    std::vector<int> neighbours;
    const std::uint64_t* row = adjacency_.row(v);
    const std::vector<std::uint64_t>& alive = alive_.words();
    for (int k = 0; k < adjacency_.words(); ++k) {
      std::uint64_t word = row[k] & alive[k];
      while (word != 0) {
        neighbours.push_back(k * 64 + __builtin_ctzll(word));
        word &= word - 1;
      }
    }
    return neighbours;
  }

  bool isClique(const std::vector<int>& vertices) const {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      for (std::size_t j = i + 1; j < vertices.size(); ++j) {
        if (!adjacency_.adjacent(vertices[i], vertices[j])) {
          return false;
        }
      }
    }
    return true;
  }

  // N[v] inside N[w] among the alive vertices, for adjacent v and w.
  bool closedNeighbourhoodInside(int v, int w) const {
    const std::uint64_t* rowV = adjacency_.row(v);
    const std::uint64_t* rowW = adjacency_.row(w);
    const std::vector<std::uint64_t>& alive = alive_.words();
    for (int k = 0; k < adjacency_.words(); ++k) {
      std::uint64_t outside = rowV[k] & alive[k] & ~rowW[k];
      if (k == (w >> 6)) {
        outside &= ~(std::uint64_t{1} << (w & 63));
      }
      if (outside != 0) {
        return false;
      }
    }
    return true;
  }

  void remove(int v) {
    alive_.erase(v);
    for (int u : aliveNeighbours(v)) {
      if (!queued_[u]) {
        queued_[u] = true;
        work_.push_back(u);
      }
    }
  }

  AdjacencyBits adjacency_;
  VertexBits alive_;
  std::vector<bool> queued_;
  std::deque<int> work_;
  std::vector<int> taken_;
};

}  // namespace

ReducedVertices reduceGraph(const Graph& graph) { return Reducer(graph).run(); }

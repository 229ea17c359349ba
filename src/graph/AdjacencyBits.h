#pragma once

#include <cstdint>
#include <vector>

#include "graph/Graph.h"

// The adjacency of a node's graph as one bit row per vertex, for the
// combinatorial rules that run before the bounds. Vertex i (0-based) is the
// vertex with local number i + 1; a row has words() 64-bit words.
class AdjacencyBits {
 public:
  explicit AdjacencyBits(const Graph& graph);

  int size() const { return size_; }
  int words() const { return words_; }
  bool adjacent(int u, int v) const { return (row(u)[v >> 6] >> (v & 63)) & 1U; }
  const std::uint64_t* row(int v) const {
    return bits_.data() + static_cast<std::size_t>(v) * words_;
  }

 private:
  int size_;
  int words_;
  std::vector<std::uint64_t> bits_;
};

// A set of vertices 0..size-1 as bits, with the few operations the rules use.
class VertexBits {
 public:
  explicit VertexBits(int size, bool full = false);

  bool contains(int v) const { return (words_[v >> 6] >> (v & 63)) & 1U; }
  void insert(int v) { words_[v >> 6] |= std::uint64_t{1} << (v & 63); }
  void erase(int v) { words_[v >> 6] &= ~(std::uint64_t{1} << (v & 63)); }
  const std::vector<std::uint64_t>& words() const { return words_; }
  std::vector<std::uint64_t>& words() { return words_; }

 private:
  std::vector<std::uint64_t> words_;
};

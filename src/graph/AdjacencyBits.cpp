#include "graph/AdjacencyBits.h"

#include <stdexcept>
#include <string>

AdjacencyBits::AdjacencyBits(const Graph& graph)
    : size_(graph.numVertices), words_((graph.numVertices + 63) / 64) {
  bits_.assign(static_cast<std::size_t>(size_) * words_, 0);
  for (const Edge& e : graph.edges) {
    const int u = e.vertex1 - 1;
    const int v = e.vertex2 - 1;
    if (u < 0 || v < 0 || u >= size_ || v >= size_) {
      throw std::invalid_argument("graph has an edge (" + std::to_string(e.vertex1) + "," +
                                  std::to_string(e.vertex2) + ") outside its " +
                                  std::to_string(size_) + " vertices");
    }
    // A loop constrains no stable set anywhere in the search; leave it out.
    if (u == v) {
      continue;
    }
    bits_[static_cast<std::size_t>(u) * words_ + (v >> 6)] |= std::uint64_t{1} << (v & 63);
    bits_[static_cast<std::size_t>(v) * words_ + (u >> 6)] |= std::uint64_t{1} << (u & 63);
  }
}

VertexBits::VertexBits(int size, bool full) : words_((size + 63) / 64, 0) {
  if (full) {
    for (int v = 0; v < size; ++v) {
      insert(v);
    }
  }
}

/*
 * Draws random vertex subsets, enumerates the stable sets of the subgraph each one induces, and
 * turns such a set into a 0/1 matrix. The numbering changes on the way: a drawn subset holds local
 * vertex numbers 1..n, a stable set holds 1-based positions into its subset, and the matrix has
 * 0-based rows and columns.
 */
#include "sdp/ExactSubgraphModel.h"

#include <cmath>
#include <cstddef>
#include <numeric>
#include <random>

#include "conic/Matrix.h"

namespace {

std::vector<std::vector<int>> drawSubgraphsWith(std::mt19937& generator, int n,
                                                const std::map<int, int>& counts) {
  std::vector<std::vector<int>> subgraphs;
  std::vector<int> permutation(n);
  for (const auto& [k, count] : counts) {
    // Skipped before the generator is used, so such a k does not shift the later draws.
    if (k >= n) continue;
    std::iota(permutation.begin(), permutation.end(), 1);
    for (int draw = 0; draw < count; ++draw) {
      // Swapping entry i with a uniform one of 0..i leaves a uniform permutation whatever order it
      // started from.
      for (int i = 1; i < n; ++i)
        std::swap(permutation[i], permutation[std::uniform_int_distribution<int>(0, i)(generator)]);
      subgraphs.emplace_back(permutation.begin(), permutation.begin() + k);
    }
  }
  return subgraphs;
}

}  // namespace

std::vector<std::vector<int>> drawSubgraphs(int n, const std::map<int, int>& counts) {
  std::random_device device;
  std::mt19937 generator(device());
  return drawSubgraphsWith(generator, n, counts);
}

std::vector<std::vector<int>> drawSubgraphs(int n, const std::map<int, int>& counts,
                                            std::uint64_t seed) {
  // Both 32-bit halves of the seed feed the generator.
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
  std::mt19937 generator(sequence);
  return drawSubgraphsWith(generator, n, counts);
}

std::vector<std::vector<int>> stableSetsOfSubgraph(const std::vector<int>& subgraph,
                                                   const int* adjacency, int n) {
  const int k = static_cast<int>(subgraph.size());
  const double limit = std::pow(2.0, k);
  std::vector<std::vector<int>> sets;
  std::vector<int> candidate;
  for (long long c = 0; c < limit; ++c) {
    candidate.clear();
    // For k = 3, c = 5 has bits 0 and 2 set and gives {3, 1}.
    for (int j = 0; j < k; ++j)
      if ((c >> j) & 1) candidate.push_back(k - j);
    bool stable = true;
    // Each pair is looked up in one direction only, so the table must be symmetric.
    for (std::size_t p = 0; p < candidate.size() && stable; ++p)
      for (std::size_t q = p + 1; q < candidate.size() && stable; ++q)
        stable = adjacency[std::size_t(subgraph[candidate[p] - 1] - 1) * n +
                           (subgraph[candidate[q] - 1] - 1)] != 1;
    if (stable) sets.push_back(candidate);
  }
  return sets;
}

std::shared_ptr<conic::Matrix> stableSetMatrix(const std::vector<int>& set, int k) {
  std::vector<int> rows;
  std::vector<int> cols;
  // {3, 1} gives ones at (2, 2), (2, 0), (0, 2) and (0, 0); the empty set gives the zero matrix.
  for (int a : set)
    for (int b : set) {
      rows.push_back(a - 1);
      cols.push_back(b - 1);
    }
  return conic::Matrix::sparse(k, k, rows, cols, std::vector<double>(rows.size(), 1.0));
}

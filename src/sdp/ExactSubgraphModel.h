#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace conic {
class Matrix;
}

// The pieces of the exact subgraph constraints shared by the direct model and
// the bundle method: which subgraphs, their stable sets and the matrices s s'.

// For every (k, count) of `counts` with k < n, `count` random subsets of k of
// the local numbers 1..n (in the order drawn). Each draw shuffles the
// previous draw's permutation again (a Mersenne Twister seeded from the
// random device), the permutation starting from 1..n for every k.
std::vector<std::vector<int>> drawSubgraphs(int n, const std::map<int, int>& counts);
// The same draw from a generator seeded with `seed`: equal seeds give equal
// lists, so a run with a fixed seed repeats its subgraphs.
std::vector<std::vector<int>> drawSubgraphs(int n, const std::map<int, int>& counts,
                                            std::uint64_t seed);

// Every stable set (the empty one first) of the subgraph induced by the local
// numbers in `subgraph`, as 1-based positions into `subgraph`, in increasing
// order of their bit pattern (bit 0 = last position). `adjacency` is the
// n x n 0/1 table of the graph, row-major.
std::vector<std::vector<int>> stableSetsOfSubgraph(const std::vector<int>& subgraph,
                                                   const int* adjacency, int n);

// The outer product of the incidence vector of `set` (positions 1..k), k x k.
std::shared_ptr<conic::Matrix> stableSetMatrix(const std::vector<int>& set, int k);

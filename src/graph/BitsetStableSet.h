#pragma once

#include <vector>

#include "graph/Graph.h"

// What the bitset search says of a graph.
enum class BitsetOutcome {
  Optimum,    // `set` is a maximum stable set, larger than the floor
  NoneAbove,  // no stable set is larger than the floor
  GaveUp,     // the step budget ran out first: nothing is known
};

struct BitsetSearchResult {
  BitsetOutcome outcome = BitsetOutcome::GaveUp;
  std::vector<int> set;  // Optimum: local numbers, increasing
  long steps = 0;        // search nodes expanded
};

// Exact maximum stable set by branch and bound over bit rows, the classic
// maximum-clique scheme run on the complement: the candidates of a search
// node are covered greedily by cliques of the graph (colour classes of the
// complement), bit-parallel, and a vertex of the k-th clique can extend the
// current set by at most k. A vertex that would open a clique that cannot be
// pruned is first moved into an earlier clique when it meets only one vertex
// there that fits another earlier clique (re-colouring), so that fewer
// vertices need branching. Vertices are ordered by degeneracy of the
// complement, with the dense-in-the-graph ones last.
//
// Only sets larger than `floor` are sought (floor = the incumbent's share of
// the graph, or -1 for any): the search ends with the largest set above the
// floor, or with the proof that there is none, or after `stepBudget` search
// nodes with nothing. Either of the first two is exact: every search node it
// leaves out has a clique cover bound of at most the best size known there.
BitsetSearchResult bitsetMaximumStableSet(const Graph& graph, int floor, long stepBudget);

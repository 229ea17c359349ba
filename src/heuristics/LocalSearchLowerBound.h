#pragma once

#include <cstdint>
#include <memory>

#include "bnb/LowerBoundComputation.h"
#include "heuristics/StableSetLocalSearch.h"

// A lower bound made stronger by local search: the stable set of another
// lower-bound computation (the rounding) seeds an iterated local search.
//
// The first call of a process that knows no stable set yet (lowerBound <= 0:
// the master's first lower bound, before the first node goes out) searches
// the whole graph with the long budget. Every later call searches only when
// the seed is within kNearIncumbent vertices of the set to beat, with the
// short budget: a node whose rounding is far off rarely hides a better set,
// and the time is better spent on bounds. A set is reported only after it has
// been checked against the graph's own edge list.
class LocalSearchLowerBound : public LowerBoundComputation {
 public:
  static constexpr int kNearIncumbent = 2;
  // Repeatable runs: every process draws the same streams, one per call.
  static constexpr std::uint64_t kRandomSeed = 0x7a3b9c1d5e6f2041ULL;

  explicit LocalSearchLowerBound(std::unique_ptr<LowerBoundComputation> rounding);
  ~LocalSearchLowerBound() override;
  int getLowerBound(Graph* graph, int& lowerBound, int* x) override;

  // Budgets of the whole graph (n vertices, m edges) and of a node.
  static LocalSearchBudget wholeGraphBudget(int n, long long m);
  static LocalSearchBudget nodeBudget(int n);

 private:
  std::unique_ptr<LowerBoundComputation> rounding_;
  bool firstCall_ = true;
  long long calls_ = 0;
};

// `rounding` improved by local search when `searched`, otherwise `rounding`
// alone. Takes ownership.
LowerBoundComputation* withLocalSearch(LowerBoundComputation* rounding, bool searched);

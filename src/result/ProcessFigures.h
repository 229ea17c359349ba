#pragma once

#include <array>

// What one process counts during a run for the result file: the time spent in
// the bound computations of the nodes it evaluated, how many nodes and how
// large their graphs were, its two bound-failure counters, how often it ran
// the upper-bound computation and how many nodes the clique-cover bound
// pruned. Figures of several processes add up.
struct ProcessFigures {
  double upperBoundSeconds = 0.0;
  double lowerBoundSeconds = 0.0;
  long long nodesEvaluated = 0;
  long long evaluatedVertices = 0;  // summed over the evaluated nodes
  long long boundComputationsFailed = 0;
  long long solutionsNearOptimal = 0;
  long long upperBoundComputations = 0;  // calls of the upper-bound computation
  long long prunedByCliqueCover = 0;     // nodes pruned on the clique-cover bound

  ProcessFigures& operator+=(const ProcessFigures& other);

  // As doubles, for one message; counts stay exact up to 2^53.
  using Wire = std::array<double, 8>;
  Wire toWire() const;
  static ProcessFigures fromWire(const Wire& wire);
};

// This process's own counters (counterBoundComputationFailed,
// counterMosekSolutionNearOptimal and the upper-bound computations of its
// nodes), nothing else.
ProcessFigures countersOfThisProcess();

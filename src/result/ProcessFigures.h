#pragma once

#include <array>

#include "bnb/NodeRuleSequence.h"

// What one process counts during a run for the result file: the time spent in
// the bound computations of the nodes it evaluated, how many nodes and how
// large their graphs were, its two bound-failure counters, how often it ran
// the upper-bound computation, how many nodes the clique-cover bound
// pruned, and where a worker's time outside its nodes went. Figures of
// several processes add up.
struct ProcessFigures {
  double upperBoundSeconds = 0.0;
  double lowerBoundSeconds = 0.0;
  long long nodesEvaluated = 0;
  long long evaluatedVertices = 0;  // summed over the evaluated nodes
  long long boundComputationsFailed = 0;
  long long solutionsNearOptimal = 0;
  long long upperBoundComputations = 0;  // calls of the upper-bound computation
  long long prunedByCliqueCover = 0;     // nodes pruned on the clique-cover bound
  // A worker's wall seconds from its start until its first node arrived, in
  // the round trips to the master between one reply and its next node, and
  // from its last reply until it was stopped.
  double startSeconds = 0.0;
  double waitSeconds = 0.0;
  double tailSeconds = 0.0;
  long long keptChildren = 0;        // children a worker evaluated at once, without the master
  long long idleSplits = 0;          // nodes split without a bound for a worker that was idle
  long long orbitalBranchings = 0;   // nodes branched on an orbit of more than one vertex
  double automorphismSeconds = 0.0;  // spent on the automorphism groups of nodes
  // What the combinatorial rules did at the nodes a worker evaluated.
  NodeRuleCounts rules;

  ProcessFigures& operator+=(const ProcessFigures& other);

  // As doubles, for one message; counts stay exact up to 2^53.
  using Wire = std::array<double, 20>;
  Wire toWire() const;
  static ProcessFigures fromWire(const Wire& wire);
};

// This process's own counters (counterBoundComputationFailed,
// counterSolutionNearOptimal and the upper-bound computations of its
// nodes), nothing else.
ProcessFigures countersOfThisProcess();

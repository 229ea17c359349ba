#pragma once

#include <map>
#include <string>

// Fixed run parameters; read_params() fills every field once at start-up.
struct Params {
  int depthFirst;
  int exhaustiveMaxVertices;
  int includeFirst;
  int branchingRule;
  int roundingTrials;
  std::map<int, int> subgraphCounts;
  double bundleSeriousStepFactor;
  double bundleTolerance;
  int bundleMaxIterations;
  double bundleMinWeight;
  double bundleWeightDecreaseFactor;
  int printEdges;
  int printVertices;
  int printLocalNumbers;
  int printGlobalNumbers;
};

extern Params params;

void read_params();

// "3:50,5:20" -> {3: 50, 5: 20} (subgraph order : count, orders from 1,
// counts from 0); false, with `counts` cleared, on anything else.
bool parseSubgraphCounts(const std::string& text, std::map<int, int>& counts);

// TARNWICK_SUBGRAPH_COUNTS, in that form, in place of the run parameters'
// counts when it is set: true and `counts` taken over, or true and `counts`
// untouched when it is not set; false with a message when it holds
// anything else.
bool subgraphCountsFromEnvironment(std::map<int, int>& counts, std::string& error);
